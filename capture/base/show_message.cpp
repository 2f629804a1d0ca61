/*
 * ShowMessage formats a string-table text with its arguments; both functions show the box owned by
 * the main window, or unowned while that is null.
 */
#include "capture/base/show_message.h"

#include <cstdarg>
#include <cstdio>

#include "capture/base/process_state.h"

namespace {

constexpr char kCaption[] = "Scrivel Pro";
constexpr int kMessageBytes = 1024;

}  // namespace

int ShowMessage(UINT id, UINT flags, ...) {
  char format[kMessageBytes] = {};
  LoadStringA(process.instance, id, format, sizeof format);
  char text[kMessageBytes];
  va_list args;
  va_start(args, flags);
  // Longer texts are cut to 1023 bytes.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(process.mainWindow, text, kCaption, flags);
}

int ShowMessageText(const char* text, UINT flags) {
  return MessageBoxA(process.mainWindow, text, kCaption, flags);
}
