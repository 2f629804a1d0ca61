// record_editor: an image editor for the edit/send tests. Started with a file, it leaves
// beside itself a copy of that file, "received" with the file's extension, then
// "editor.log" holding its whole command line as it got it (ANSI bytes): the log's
// presence tells that the copy is complete.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  if (char* slash = std::strrchr(path, '\\')) slash[1] = '\0';
  return path;
}

// The one argument: the rest of the command line after the program's name, without the
// quotes around it.
std::string Argument(const char* commandLine) {
  const char* at = commandLine;
  if (*at == '"') {
    at = std::strchr(at + 1, '"');
    at = at ? at + 1 : commandLine + std::strlen(commandLine);
  } else {
    while (*at && *at != ' ') ++at;
  }
  while (*at == ' ') ++at;
  std::string argument = at;
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
    argument = argument.substr(1, argument.size() - 2);
  }
  return argument;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* commandLine = GetCommandLineA();
  const std::string folder = ProgramFolder();
  const std::string file = Argument(commandLine);
  const char* dot = std::strrchr(file.c_str(), '.');
  std::string copy = folder + "received" + (dot ? dot : "");
  BOOL copied = CopyFileA(file.c_str(), copy.c_str(), FALSE);
  std::string log = folder + "editor.log";
  HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(out, commandLine, static_cast<DWORD>(std::strlen(commandLine)), &written, nullptr);
  CloseHandle(out);
  return copied ? 0 : 1;
}
