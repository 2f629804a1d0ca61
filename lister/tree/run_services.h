#pragma once
// The services through which the FTP engine, the tree code and the report writers talk to
// whoever runs them: the main dialog, the command-line program or a test. Everything runs on
// the caller's thread except IsCancelled, which the socket I/O threads also call.

#include <cstdio>

#include "lister/net/socket_waits.h"

class RunServices : public SocketWaits {
 public:
  // Appends text at the end of the view (a null text empties it). Progress lines start "\r\n".
  virtual void AppendLog(const char* text) = 0;
  // Replaces the whole view with text (null gives an empty view).
  virtual void ShowName(const char* text) = 0;
  // Replaces the whole view with the bytes of an open file, read from its start.
  virtual void ShowFileText(std::FILE* file) = 0;
  // IsCancelled and PumpMessages come from SocketWaits: the socket layer's waits use them.
  virtual void RequestCancel() = 0;
  virtual void ResetCancel() = 0;
  // A folder the run could not list (its path) and why (GBK or ASCII): the walk goes on
  // without it, and the runner names it to the user after the report. Runners that keep no
  // such list (a test, a benchmark, one connection of several) ignore it.
  virtual void FolderMissing(const char* /*path*/, const char* /*reason*/) {}
  // A remark on how the run went that the user should read once, after the report.
  virtual void RunNotice(const char* /*text*/) {}
};
