#pragma once
// One whole listing of an FTP site, as the dialog's run button and the treevox command make
// it: the tree started under the run's root name, the logon, the listing into a temporary
// listing file, the read-back of a recursive listing into the tree (a folder-by-folder walk
// parses as it goes), and the totals. Reports are the caller's.
//
//   ListingRequest request{.logon = {.host = "ftp.example.com"}, .remotePath = "/pub"};
//   ListingResult result = RunListing(request, tree, services, {});
//   // result.end == ListingEnd::kListed: tree holds ftp://ftp.example.com/pub and its totals
//
// Runs on the caller's thread, kept responsive through services.PumpMessages and stopped
// through services.IsCancelled; nothing throws.

#include <functional>
#include <string>

#include "lister/ftp/logon_settings.h"

class DirTree;
class RunServices;

struct ListingRequest {
  FtpLogonSettings logon;
  // Empty or beginning with "/".
  std::string remotePath;
  bool passive = true;
  // One LIST -alR; otherwise one LIST -al per folder.
  bool recursive = true;
  // Control connections of a folder-by-folder walk (the command line's --connections); a
  // recursive listing is one command on one connection.
  int connections = 1;
  // Seconds a connection may stay silent while a reply or listing data is awaited (the
  // command line's --timeout); the dialog keeps the engine's generous default.
  int timeoutSeconds = 300;
  // Told once when the server took fewer connections than asked for. May be empty.
  std::function<void(const std::string& text)> connectionsNotice = nullptr;
};

enum class ListingEnd {
  // The root could not be allocated: the tree is empty and nothing was sent.
  kNoTree,
  // The logon failed or was stopped: the tree holds its bare root.
  kLogonFailed,
  // The listing ran, whole or stopped: the tree holds what arrived, totals summed.
  kListed,
};

struct ListingResult {
  ListingEnd end = ListingEnd::kNoTree;
  // The closing text (GBK): the engine's last message, normally the server's last reply; the
  // stop notice "该操作被用户中止。" when a stopped listing left none; "内存不足：..."
  // when the tree could take no more entries.
  std::string closing;
};

// Where the run's status texts go ("%u lines handled" every 2000 lines of the read-back,
// "Calculate total length..."): the dialog's status line. May be empty.
using ListingStatus = std::function<void(const char* text)>;

ListingResult RunListing(const ListingRequest& request, DirTree& tree, RunServices& services,
                         const ListingStatus& status);
