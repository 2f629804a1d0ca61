#pragma once
// The folder-by-folder walk over several control connections. Every connection logs on the
// same way and lists folders handed to it; the caller's thread reads each folder's text into
// the tree in the order the one-connection walk would (depth first, in the tree's name
// order), so the tree, its order and the closing message come out the same, only sooner.
//
//   connection 1:  LIST -al /        LIST -al /a/      LIST -al /a/x/ ...
//   connection 2:                    LIST -al /b/      LIST -al /c/   ...
//   caller:        parse /           parse /a/         parse /a/x/, /b/, /c/ ...
//
// Folders found are listed nearest-first: the children of the folder just read go to the
// front of the queue, so the folder the caller waits for next is usually already listed.
// The first connection logs on before any other; if it fails, the walk fails as a logon.
// A server that refuses the further ones (421, 530, a closed connection after the greeting)
// leaves the walk to the connections it took, with one notice saying so. A connection lost
// during the walk hands its folder back to the others.

#include <functional>
#include <string>

#include "lister/ftp/logon_settings.h"

class DirTree;
class RunServices;

struct ParallelWalkSettings {
  FtpLogonSettings logon;
  std::string remotePath;  // "" or starting with "/"
  bool passive = true;
  int connections = 1;
  // Seconds of silence after which a connection's wait gives up (FtpClient::SetTimeout).
  int timeoutSeconds = 300;
  // Told once, when fewer connections than asked for could be opened (text GBK or ASCII).
  std::function<void(const std::string&)> notice;
};

enum class ParallelWalkEnd { kLogonFailed, kListed };

// Walks the site into tree (started with Init), its folders each listed once. services is
// the caller's: its IsCancelled stops every connection, its PumpMessages runs on the
// caller's thread while it waits, and each folder's text is shown through ShowName.
// *message receives what the one-connection walk would leave: the logon's failure, or the
// last reply (or failure text) of the walk in its order.
ParallelWalkEnd WalkFoldersInParallel(const ParallelWalkSettings& settings, RunServices& services,
                                      DirTree* tree, std::string* message);
