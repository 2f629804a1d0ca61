#pragma once
// The rules of the edit/send action that need no Windows: the list of send targets (the
// entries of the user's Send To folder and the two built-in targets, sorted by name without
// case), the name and place of the file written for the action, and the commands given to
// Word over DDE.
#include <cstddef>
#include <cstdint>
#include <string>

// The Send tab's first choice: ask for a target every time. It is never an entry of the list.
constexpr char kAskForTarget[] = "<要求提供目标位置>";
constexpr char kImageEditorName[] = "图像编辑器";
constexpr char kWordName[] = "MS Word";
// What the Send tab shows for an empty file name.
constexpr char kDefaultSendFilename[] = "Scrivel.bmp";

// The pop-up menu offers at most 32 Send To entries; with the two built-in targets the list
// never holds more than 34.
constexpr size_t kSendToEntriesMax = 32;
constexpr size_t kSendTargetsMax = kSendToEntriesMax + 2;
// A target's name with its terminating zero, as the settings hold SendTarget.
constexpr size_t kTargetNameBytes = 260;

enum class TargetKind : int32_t { kSendTo = 0, kImageEditor = 1, kWord = 2 };

struct SendTargetEntry {
  char name[kTargetNameBytes];
  // The shell's item id of a Send To entry, relative to the folder; null for the built-in
  // targets. The list only carries it: whoever added it frees it.
  void* itemId;
  TargetKind kind;
  // In the system's small-icon list for Send To entries, in the program's own images (2 the
  // editor, 11 Word) for the built-in ones.
  int32_t iconIndex;
};

class SendTargetList {
 public:
  // Adds a Send To entry; false, adding nothing, once 32 are there or for an empty name. A
  // name longer than 259 bytes is cut, never inside a double-byte character.
  bool AddSendToEntry(const std::string& name, void* itemId, int32_t iconIndex);
  // Appends "图像编辑器" and "MS Word".
  void AddBuiltIns();
  // Ascending by name without case; entries of equal names keep their order.
  void SortByName();
  void Clear() { count_ = 0; }
  size_t Count() const { return count_; }
  const SendTargetEntry& At(size_t index) const { return entries_[index]; }
  // The index of the entry named exactly `name` (case counts), or -1.
  int FindExact(const char* name) const;
  // The index of the first entry whose name equals `name` without case, or -1.
  int FindWithoutCase(const char* name) const;

 private:
  bool Add(const std::string& name, void* itemId, TargetKind kind, int32_t iconIndex);

  SendTargetEntry entries_[kSendTargetsMax] = {};
  size_t count_ = 0;
};

// Orders two texts without case: ASCII letters are folded, every other byte (GBK among
// them) compares as it is. Negative, 0 or positive like strcmp.
int CompareWithoutCase(const char* a, const char* b);
// The text cut to at most `maxBytes` bytes, never between the two bytes of a GBK character.
std::string CutGbk(const std::string& text, size_t maxBytes);

// Appends ".png" to the send file name (a buffer of `capacity` bytes) unless it ends in one of
// the written types. A name with no room left for it stays as it is (and is written as BMP).
void EnsureSendExtension(char* name, size_t capacity);
// Where the send file goes: the name itself when it starts with a drive letter ("D:..."),
// else the temporary folder (ending in a backslash) followed by the name.
std::string SendFilePath(const std::string& sendFilename, const std::string& tempFolder);

// The editor's command line: the path, in double quotes when it holds a blank, so that the
// editor gets it as one argument.
std::string EditorParameters(const std::string& path);

// The DDE conversation with Word: service, topic, the item listing the open documents, and
// the two commands.
constexpr char kWordService[] = "WINWORD";
constexpr char kWordTopic[] = "System";
constexpr char kWordTopicsItem[] = "Topics";
constexpr char kFileNewCommand[] = "[FileNew]";
// Word lists "System" and its documents separated by tabs: fewer than two tabs (at most one
// document open) asks for a new document, so that the picture goes into a document of its
// own. `topics` is the reply's bytes, ending at the first zero or at `bytes`.
bool WordNeedsNewDocument(const char* topics, size_t bytes);
// "[InsertPicture ("path",1)]".
std::string InsertPictureCommand(const std::string& path);
