#pragma once
// The user-facing ends of report delivery: the view, message boxes, the save dialog and the
// shell. The main dialog implements them with its windows; the command-line program and the
// tests implement them too.

#include <cstdio>
#include <string>

class ReportDesk {
 public:
  virtual ~ReportDesk() = default;

  // Replaces the view's whole text with the bytes of file, read from its start.
  virtual void ShowReport(std::FILE* file) = 0;
  // Shows text to the user and waits until it was seen (a message box with an OK button).
  virtual void ShowMessage(const char* text) = 0;
  // Asks where to save: defaultExtension without its dot ("txt"), filter in the form
  // "name|patterns|name|patterns||". Overwriting is confirmed by the asker. False on cancel.
  virtual bool ChooseSaveFile(const char* defaultExtension, const char* filter,
                              std::string* path) = 0;
  // Opens the file with the shell's default action in a normal window.
  virtual void OpenWithShell(const char* path) = 0;
};
