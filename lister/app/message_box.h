#pragma once
// Message boxes and file dialogs of Treevox. Every message box carries the program file's
// name without its extension as caption (normally "Treevox").

#include <windows.h>

#include <string>

// The program's own full path, its folder with a trailing backslash, and its name without
// folder and extension.
std::string ProgramPath();
std::string ProgramName();
// The program path with its extension (from the last ".") replaced by extension (".ini").
std::string ProgramSibling(const char* extension);

int ShowMessageBox(HWND owner, const char* text, UINT type);

// The save-file dialog: defaultExtension without dot ("txt"), filter as
// "name|patterns|name|patterns||"; asks before overwriting, no read-only box. False on
// Cancel.
bool AskSaveFile(HWND owner, const char* defaultExtension, const char* filter, std::string* path);
