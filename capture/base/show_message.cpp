#include "capture/base/show_message.h"

#include <cstdarg>
#include <cstdio>

#include "capture/app/app_state.h"

namespace {

constexpr char kCaption[] = "Scrivel Pro";
constexpr int kMessageBytes = 1024;

}  // namespace

int ShowMessage(UINT id, UINT flags, ...) {
  char format[kMessageBytes] = {};
  LoadStringA(app.instance, id, format, sizeof format);
  char text[kMessageBytes];
  va_list args;
  va_start(args, flags);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(app.mainWindow, text, kCaption, flags);
}

int ShowMessageText(const char* text, UINT flags) {
  return MessageBoxA(app.mainWindow, text, kCaption, flags);
}
