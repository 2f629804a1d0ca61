#include "lister/app/view_fill.h"

#include <richedit.h>

namespace {

// The bytes of a file in the blocks the control asks for, each ending on a whole character;
// with a line limit, only that many lines.
class WholeCharacterSource {
 public:
  WholeCharacterSource(std::FILE* file, long lineLimit) : file_(file), linesLeft_(lineLimit) {}

  static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
    return reinterpret_cast<WholeCharacterSource*>(cookie)->Fill(buffer, want, got);
  }

  void Unlimit() { linesLeft_ = kNoLimit; }

  static constexpr long kNoLimit = -1;

 private:
  DWORD Fill(LPBYTE buffer, LONG want, LONG* got) {
    *got = 0;
    if (want < 2) return 0;
    std::size_t count = 0;
    if (held_) {
      buffer[count++] = lead_;
      held_ = false;
    }
    auto room = static_cast<std::size_t>(want);
    if (linesLeft_ == kNoLimit) {
      count += std::fread(buffer + count, 1, room - count, file_);
    } else {
      int c;
      while (linesLeft_ > 0 && count < room && (c = std::fgetc(file_)) != EOF) {
        buffer[count++] = static_cast<BYTE>(c);
        if (c == '\n') --linesLeft_;
      }
    }
    if (std::ferror(file_)) return 1;
    // Walk the block from its start (always a character's first byte) to find out whether
    // its last byte begins a character that the next block completes.
    std::size_t at = 0;
    while (at + 1 < count) at += IsDBCSLeadByte(buffer[at]) ? 2 : 1;
    if (count > 1 && at + 1 == count && IsDBCSLeadByte(buffer[at]) && !std::feof(file_)) {
      lead_ = buffer[at];
      held_ = true;
      --count;
    }
    *got = static_cast<LONG>(count);
    return 0;
  }

  std::FILE* file_;
  long linesLeft_;
  BYTE lead_ = 0;
  bool held_ = false;
};

LRESULT StreamIn(HWND view, WPARAM format, WholeCharacterSource& source) {
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = WholeCharacterSource::Read;
  return SendMessageA(view, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}

}  // namespace

void FillViewFromFile(HWND view, std::FILE* file) {
  SendMessageA(view, WM_SETREDRAW, FALSE, 0);
  // More lines than the view shows, whatever its size and font: lines of at least 4 pixels.
  RECT client;
  GetClientRect(view, &client);
  WholeCharacterSource source(file, client.bottom / 4 + 1);
  StreamIn(view, SF_TEXT, source);
  int next = std::fgetc(file);
  if (next != EOF) {
    std::ungetc(next, file);
    CHARRANGE end{-1, -1};
    SendMessageA(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    source.Unlimit();
    StreamIn(view, SF_TEXT | SFF_SELECTION, source);
    // Back to where one stream-in of the whole text leaves the caret and the view; the
    // appended text is no edit to undo.
    CHARRANGE start{0, 0};
    SendMessageA(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
    SendMessageA(view, EM_SCROLLCARET, 0, 0);
    SendMessageA(view, EM_EMPTYUNDOBUFFER, 0, 0);
  }
  SendMessageA(view, WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bar appeared while drawing was off.
  RedrawWindow(view, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}
