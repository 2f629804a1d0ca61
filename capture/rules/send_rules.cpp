/*
 * Holds the send-target list and the text rules of the edit/send action. SendTargetList keeps a
 * fixed array of entries, filled through AddSendToEntry and AddBuiltIns, each name cut by CutGbk
 * to fit its buffer. SortByName then orders the entries with CompareWithoutCase, which
 * FindWithoutCase also uses. The free functions build the send file's name and path, the editor's
 * command line and the Word commands.
 */
#include "capture/rules/send_rules.h"

#include <algorithm>
#include <cstring>

#include "capture/rules/series_name.h"

namespace {

constexpr int32_t kImageEditorIcon = 2;
constexpr int32_t kWordIcon = 11;

// Folds only ASCII A..Z, so GBK bytes, all 0x81 or above, pass unchanged.
unsigned char Folded(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool IsGbkLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

int CompareWithoutCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = Folded(*a);
    unsigned char y = Folded(*b);
    // Stops at the first difference or at the shared terminator; the bytes are unsigned, so a GBK
    // byte sorts after every ASCII one.
    if (x != y || x == 0) return x - y;
  }
}

std::string CutGbk(const std::string& text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte takes its following byte along. With maxBytes 2, "a" followed by a two-byte
    // character gives next 3, so the result is "a". A lead byte at the very end of the text is
    // dropped as well.
    size_t next = end + (IsGbkLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > maxBytes || next > text.size()) break;
    end = next;
  }
  return text.substr(0, end);
}

bool SendTargetList::Add(const std::string& name, void* itemId, TargetKind kind,
                         int32_t iconIndex) {
  if (name.empty() || count_ >= kSendTargetsMax) return false;
  SendTargetEntry& entry = entries_[count_++];
  std::string kept = CutGbk(name, kTargetNameBytes - 1);
  // The cut keeps at most 259 bytes, so the copy with its terminating zero fits the 260-byte name.
  std::memcpy(entry.name, kept.c_str(), kept.size() + 1);
  entry.itemId = itemId;
  entry.kind = kind;
  entry.iconIndex = iconIndex;
  return true;
}

bool SendTargetList::AddSendToEntry(const std::string& name, void* itemId, int32_t iconIndex) {
  size_t sendTo = 0;
  for (size_t i = 0; i < count_; ++i) {
    // Only Send To entries are counted here, so the two built-ins never take one of the 32 places.
    if (entries_[i].kind == TargetKind::kSendTo) ++sendTo;
  }
  if (sendTo >= kSendToEntriesMax) return false;
  return Add(name, itemId, TargetKind::kSendTo, iconIndex);
}

void SendTargetList::AddBuiltIns() {
  Add(kImageEditorName, nullptr, TargetKind::kImageEditor, kImageEditorIcon);
  Add(kWordName, nullptr, TargetKind::kWord, kWordIcon);
}

void SendTargetList::SortByName() {
  std::stable_sort(entries_, entries_ + count_,
                   [](const SendTargetEntry& a, const SendTargetEntry& b) {
                     return CompareWithoutCase(a.name, b.name) < 0;
                   });
}

int SendTargetList::FindExact(const char* name) const {
  for (size_t i = 0; i < count_; ++i) {
    if (std::strcmp(entries_[i].name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

int SendTargetList::FindWithoutCase(const char* name) const {
  for (size_t i = 0; i < count_; ++i) {
    if (CompareWithoutCase(entries_[i].name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

void EnsureSendExtension(char* name, size_t capacity) {
  static constexpr char kPng[] = ".png";
  size_t length = strnlen(name, capacity);
  if (length >= capacity || HasPictureExtension(std::string(name, length))) return;
  if (length + sizeof kPng > capacity) return;
  std::memcpy(name + length, kPng, sizeof kPng);
}

std::string SendFilePath(const std::string& sendFilename, const std::string& tempFolder) {
  if (sendFilename.size() >= 2 && sendFilename[1] == ':') return sendFilename;
  return tempFolder + sendFilename;
}

std::string EditorParameters(const std::string& path) {
  if (path.find(' ') == std::string::npos) return path;
  return "\"" + path + "\"";
}

bool WordNeedsNewDocument(const char* topics, size_t bytes) {
  size_t tabs = 0;
  for (size_t i = 0; i < bytes && topics[i] != '\0'; ++i) {
    if (topics[i] == '\t') ++tabs;
  }
  return tabs < 2;
}

std::string InsertPictureCommand(const std::string& path) {
  return "[InsertPicture (\"" + path + "\",1)]";
}
