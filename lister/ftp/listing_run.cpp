#include "lister/ftp/listing_run.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lister/base/temp_file.h"
#include "lister/ftp/ftp_client.h"
#include "lister/ftp/listing_file.h"
#include "lister/ftp/parallel_walk.h"
#include "lister/ftp/root_name.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

// The status line shows the read-back's progress every this many lines.
constexpr unsigned kLinesPerStatus = 2000;

constexpr const char* kTextStopped = "该操作被用户中止。";
constexpr const char* kTextMemoryExhausted = "内存不足：报告只含此前列出的条目";

void ShowStatus(const ListingStatus& status, const char* text) {
  if (status) status(text);
}

// A refused header is named by its first bytes only: it may be 64 KB or more.
constexpr std::size_t kShownHeaderBytes = 256;

// Names a folder header that the tree refused as too long, cut after whole GBK characters.
void NameRefusedHeader(std::string_view header, RunServices& services) {
  if (!header.empty() && header.back() == ':') header.remove_suffix(1);
  std::size_t cut = 0;
  while (cut < header.size()) {
    std::size_t next = cut + (static_cast<unsigned char>(header[cut]) >= 0x81 ? 2 : 1);
    if (next > kShownHeaderBytes || next > header.size()) break;
    cut = next;
  }
  std::string shown(header.substr(0, cut));
  if (cut < header.size()) shown += "...";
  services.FolderMissing(shown.c_str(), kTextPathTooLong);
}

// Reads a recursive listing back into the tree, line by line; each folder whose header the
// tree refuses is named as missing, as the folder-by-folder walk names a path too long.
void ReadBack(std::FILE* listing, DirTree& tree, RunServices& services,
              const ListingStatus& status) {
  services.AppendLog(nullptr);
  unsigned lines = 0;
  ForEachListingLine(listing, [&](std::string_view line) {
    if (tree.MemoryExhausted()) return;
    std::uint64_t refused = tree.RefusedHeaders();
    tree.ParseLine(line);
    if (tree.RefusedHeaders() != refused) NameRefusedHeader(line, services);
    if (++lines % kLinesPerStatus == 0) {
      char text[48];
      std::snprintf(text, sizeof text, "%u lines handled", lines);
      ShowStatus(status, text);
    }
    services.PumpMessages();
  });
}

// The folder-by-folder walk over several connections; false when its first logon failed.
bool WalkOverConnections(const ListingRequest& request, DirTree& tree, RunServices& services,
                         std::string* closing) {
  ParallelWalkSettings walk;
  walk.logon = request.logon;
  walk.remotePath = request.remotePath;
  walk.passive = request.passive;
  walk.connections = request.connections;
  walk.timeoutSeconds = request.timeoutSeconds;
  walk.notice = request.connectionsNotice;
  return WalkFoldersInParallel(walk, services, &tree, closing) != ParallelWalkEnd::kLogonFailed;
}

}  // namespace

ListingResult RunListing(const ListingRequest& request, DirTree& tree, RunServices& services,
                         const ListingStatus& status) {
  ListingResult result;
  std::size_t prefixLength = 0;
  std::string rootName =
      FtpRootName(request.logon.host, request.logon.port, request.remotePath, &prefixLength);
  if (!tree.Init(rootName, prefixLength)) return result;
  if (!request.recursive && request.connections > 1) {
    if (!WalkOverConnections(request, tree, services, &result.closing)) {
      result.end = ListingEnd::kLogonFailed;
      return result;
    }
    result.end = ListingEnd::kListed;
    if (result.closing.empty() && services.IsCancelled()) result.closing = kTextStopped;
  } else {
    FtpClient client(services);
    client.SetTimeout(request.timeoutSeconds);
    if (!client.Logon(request.logon)) {
      result.end = ListingEnd::kLogonFailed;
      result.closing = client.Message();
      if (!Accepted(client.CertificateCheck())) {
        result.certificate = client.CertificateCheck();
        client.DescribeCertificate(&result.certificateFacts);
      }
      return result;
    }
    client.AskFeatures();
    std::string remotePath = ServerPath(request.remotePath, client.NamesUtf8(), tree);
    services.PumpMessages();
    TempFile listing;
    bool opened = listing.Create();
    if (opened) {
      client.List(remotePath.c_str(), listing.File(), request.passive, request.recursive, &tree);
    }
    result.end = ListingEnd::kListed;
    result.closing = client.Message();
    client.Quit();
    if (result.closing.empty() && services.IsCancelled()) result.closing = kTextStopped;
    if (opened && request.recursive) ReadBack(listing.File(), tree, services, status);
  }  // the listing file is removed here, on every path
  // A tree that ran out of memory is reported as far as it goes, and the run says why.
  if (tree.MemoryExhausted()) result.closing = kTextMemoryExhausted;
  services.AppendLog(nullptr);
  ShowStatus(status, "Calculate total length...");
  tree.ComputeTotals(tree.Root());
  return result;
}
