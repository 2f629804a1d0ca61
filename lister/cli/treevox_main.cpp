// treevox: lists an FTP site or a local folder and writes one report of its tree, so that the
// lister can run headless, scheduled or scripted. The listing is the dialog's own run
// (RunListing: logon, one recursive LIST or one per folder, the tree, totals); then one report.
//
// Exit status: 0 done; 1 logon or listing failed (the engine's message on standard error);
// 2 usage error; 3 listed, with folders missing (each named on standard error); 130 stopped
// by Ctrl-C (the report of what was listed is still written).

#include <cstdio>
#include <cstring>
#include <string>

#include "lister/base/temp_file.h"
#include "lister/cli/command_line.h"
#include "lister/cli/console.h"
#include "lister/cli/console_services.h"
#include "lister/ftp/listing_run.h"
#include "lister/net/socket_api.h"
#include "lister/report/delivery.h"
#include "lister/report/gbk_text.h"
#include "lister/report/json_report.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/folder_reader.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIncomplete = 3;
constexpr int kExitStopped = 130;

// The closing text of a stopped run that left no message of its own.
constexpr const char* kTextStopped = "该操作被用户中止。";

void Complain(const std::string& text) {
  std::fprintf(stderr, "treevox: %s\n", text.c_str());
}

// The one line of a failure, in the console's encoding: the engine's texts are GBK.
void ComplainGbk(const std::string& text, bool utf8) {
  Complain(utf8 ? GbkToUtf8(text) : text);
}

// The report in GBK, or in UTF-8 (utf8) with every name as exactly as the tree allows.
void WriteReport(DirTree& tree, const CommandLine& line, ReportFile& out, RunServices* services,
                 bool utf8) {
  TreeReportOptions options{line.showFiles, line.useChineseCharacters, line.extended, utf8};
  auto withCredentials = [&](auto write) {
    if (line.credentials) {
      WithCredentials(tree, line.user, line.password, write);
    } else {
      write();
    }
  };
  switch (line.report) {
    case ReportKind::kTree:
      WriteTree(tree, options, out, services);
      break;
    case ReportKind::kList:
      WriteList(tree, line.showFiles, out, services, utf8);
      break;
    case ReportKind::kUrl:
      withCredentials([&] { WriteUrls(tree, line.showFiles, out, services, utf8); });
      break;
    case ReportKind::kHtml:
      withCredentials([&] { WriteHtmlPage(tree, out, services, utf8); });
      break;
    case ReportKind::kJson:
      WriteJson(tree, out, services);
      break;
  }
}

// Copies the report in file to target.
bool CopyReport(std::FILE* file, std::FILE* target) {
  std::rewind(file);
  char block[64 * 1024];
  bool good = true;
  std::size_t got;
  while (good && (got = std::fread(block, 1, sizeof block, file)) > 0) {
    good = std::fwrite(block, 1, got, target) == got;
  }
  return good && !std::ferror(file) && std::fflush(target) == 0;
}

// Writes the report where the command line says; false when it could not be written.
bool Deliver(DirTree& tree, const CommandLine& line, RunServices* services, bool terminalOut) {
  bool json = line.report == ReportKind::kJson;
  bool utf8 = !json && (line.encoding == OutputEncoding::kUtf8 ||
                        (line.encoding == OutputEncoding::kAuto && line.outputPath.empty() &&
                         StreamWantsUtf8(terminalOut)));
  std::FILE* target = stdout;
  if (!line.outputPath.empty()) {
    target = std::fopen(line.outputPath.c_str(), "wb");
    if (!target) {
      Complain(std::string("cannot write ").append(line.outputPath));
      return false;
    }
  }
  TempFile temp;
  bool good = temp.Create();
  if (good) {
    ReportFile out(temp.File());
    WriteReport(tree, line, out, services, utf8);
    good = !out.Failed() && CopyReport(temp.File(), target);
  }
  if (target != stdout && std::fclose(target) != 0) good = false;
  if (!good) Complain("the report could not be written completely");
  return good;
}

// How a listing ended: the exit status so far, whether its tree is reported, and the closing
// text (the engine's message, GBK).
struct Outcome {
  int status = kExitDone;
  bool reportable = true;
  std::string closing;
};

Outcome ListLocal(DirTree& tree, const CommandLine& line, ConsoleServices& services) {
  // A folder that is missing or cannot be read is a failed listing, not an empty report.
  std::string folder = line.folder;
  if (folder.back() != FolderReader::kSeparator) folder += FolderReader::kSeparator;
  FolderReader probe;
  if (!probe.Open(folder)) {
    return {kExitFailed, false, std::string("cannot read the folder ").append(line.folder)};
  }
  probe.Close();
  if (!tree.ScanLocal(line.folder, &services)) return {kExitFailed, false, "out of memory"};
  tree.ComputeTotals(tree.Root());
  return {};
}

Outcome ListRemote(DirTree& tree, const CommandLine& line, ConsoleServices& services,
                   bool utf8Err) {
  services.CountShownBytes(true);
  ListingRequest request{.logon = {.host = line.host,
                                   .port = line.port,
                                   .user = line.user,
                                   .password = line.password,
                                   .account = "",
                                   .firewallHost = line.firewallHost,
                                   .firewallUser = line.firewallUser,
                                   .firewallPassword = line.firewallPassword,
                                   .firewallPort = line.firewallPort,
                                   .firewallLogonType = line.firewallType,
                                   .tls = line.tls},
                         .remotePath = line.path,
                         .passive = line.passive,
                         .recursive = line.recursive,
                         .connections = line.connections,
                         .timeoutSeconds = line.timeoutSeconds,
                         .connectionsNotice = [&](const std::string& text) {
                           services.EndProgress();
                           ComplainGbk(text, utf8Err);
                         }};
  ListingResult result = RunListing(request, tree, services, {});
  switch (result.end) {
    case ListingEnd::kNoTree:
      return {kExitFailed, false, "out of memory"};
    case ListingEnd::kLogonFailed:
      // As in the dialog, a failed (or stopped) logon gives no report.
      return {kExitFailed, false, result.closing};
    case ListingEnd::kListed:
      break;
  }
  Outcome outcome;
  outcome.closing = result.closing;
  // A listing that ended well leaves the server's closing 2xx reply as the message.
  if (outcome.closing.empty() || outcome.closing[0] != '2') outcome.status = kExitFailed;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return kExitDone;
    }
  }
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc - 1, argv + 1, &line, &error)) {
    Complain(error);
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  bool terminalOut = line.outputPath.empty() && IsTerminal(stdout);
  bool terminalErr = IsTerminal(stderr);
  // The failure line takes the encoding that --utf8 or --raw chose, or else the stream's own.
  bool utf8Err = line.encoding == OutputEncoding::kUtf8 ||
                 (line.encoding == OutputEncoding::kAuto && StreamWantsUtf8(terminalErr));
  PrepareStandardOutput(terminalOut);

  DirTree tree;
  ConsoleServices services(tree, terminalErr);
  CatchInterrupt(ConsoleServices::Interrupt);
  Outcome outcome;
  if (line.local) {
    outcome = ListLocal(tree, line, services);
  } else {
    if (NetStartup() != 0) {
      Complain("network start-up failed");
      return kExitFailed;
    }
    outcome = ListRemote(tree, line, services, utf8Err);
    NetCleanup();
  }
  bool stopped = services.IsCancelled();
  if (stopped && outcome.closing.empty()) outcome.closing = kTextStopped;
  bool written = true;
  if (outcome.reportable) {
    // The report of a stopped run is written in full: Ctrl-C only stopped the listing.
    services.ResetCancel();
    written = Deliver(tree, line, &services, terminalOut);
  }
  services.EndProgress();
  for (const std::string& notice : services.Notices()) ComplainGbk(notice, utf8Err);
  for (const std::string& missing : services.Missing()) {
    ComplainGbk(std::string("folder not listed: ").append(missing), utf8Err);
  }
  if (stopped) {
    ComplainGbk(outcome.closing, utf8Err);
    return kExitStopped;
  }
  if (outcome.status != kExitDone) {
    ComplainGbk(outcome.closing, utf8Err);
    return outcome.status;
  }
  if (!written) return kExitFailed;
  return services.Missing().empty() ? kExitDone : kExitIncomplete;
}
