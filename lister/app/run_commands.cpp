// The run of a remote listing, the local listing and the report buttons of the main
// dialog: everything runs on the dialog's thread, kept responsive by the view's
// PumpMessages and stopped through its cancel state.
#include <cstdio>

#include "lister/app/folder_picker.h"
#include "lister/app/main_dialog.h"
#include "lister/app/message_box.h"
#include "lister/app/resource.h"
#include "lister/ftp/ftp_client.h"
#include "lister/ftp/listing_file.h"
#include "lister/ftp/root_name.h"
#include "lister/report/delivery.h"
#include "lister/report/temp_file.h"

namespace {

// The status line shows progress of the read-back every this many lines.
constexpr unsigned kLinesPerStatus = 2000;

}  // namespace

std::string RemoteRootName(const SiteParams& site, std::size_t* prefixLength) {
  return FtpRootName(site.host, site.port, site.remotePath, prefixLength);
}

void MainDialog::OnConnect() {
  if (busy_) {
    view_.RequestCancel();
    return;
  }
  ReadControls();
  view_.ResetCancel();
  SetStatus("Downloading...");
  if (site_.host.empty()) {
    Message("请输入主机地址然后重试。");
    return;
  }
  if (!site_.remotePath.empty() && site_.remotePath.front() != '/') {
    std::string rooted = "/";
    rooted += site_.remotePath;
    site_.remotePath = rooted;
    SetItemText(IDC_REMOTE_PATH, site_.remotePath);
  }
  busy_ = true;
  view_.ClearCancelFlag();
  std::size_t prefixLength = 0;
  std::string rootName = RemoteRootName(site_, &prefixLength);
  tree_.Init(rootName, prefixLength);
  view_.AppendLog(nullptr);
  view_.AppendLog("Connecting server...");
  EnableButtons(false, IDC_CONNECT);

  std::string closing;
  {
    FtpClient client(view_);
    if (!client.Logon(site_.host.c_str(), site_.port, site_.user.c_str(), site_.password.c_str(),
                      site_.account.c_str(), site_.firewallHost.c_str(), site_.firewallUser.c_str(),
                      site_.firewallPassword.c_str(), site_.firewallPort,
                      site_.firewallLogonType)) {
      EnableButtons(true, IDC_CONNECT);
      Message(client.Message().c_str());
      busy_ = false;
      view_.AppendLog("\r\n连接失败。");
      return;
    }
    view_.PumpMessages();
    TempFile listing;
    bool listed = listing.Create();
    if (listed) {
      client.List(site_.remotePath.c_str(), listing.File(), site_.passive, site_.listRecursive,
                  &tree_);
    }
    closing = client.Message();
    client.Quit();
    if (closing.empty() && view_.IsCancelled()) closing = "该操作被用户中止。";

    if (listed && site_.listRecursive) {
      view_.AppendLog(nullptr);
      unsigned pieces = 0;
      ForEachListingLine(listing.File(), [&](std::string_view line) {
        tree_.ParseLine(line);
        if (++pieces % kLinesPerStatus == 0) {
          char status[48];
          std::snprintf(status, sizeof status, "%u lines handled", pieces);
          SetStatus(status);
        }
        view_.PumpMessages();
      });
    }
  }  // the listing file is removed here, on every path

  view_.AppendLog(nullptr);
  SetStatus("Calculate total length...");
  tree_.ComputeTotals(tree_.Root());
  SetStatus("Prepare for output...");
  TreeReportOptions report{.showFiles = options_.showFilesInTree,
                           .useChineseCharacters = options_.useChineseCharacters,
                           .extended = options_.extendedMode};
  WriteTreeReport(tree_, report, view_, &view_);
  SetStatus("Output finished");
  BringToFront();
  EnableButtons(true, IDC_CONNECT);
  Message(closing.c_str());
  busy_ = false;
  view_.ResetCancel();
}

void MainDialog::OnTextReport(int id) {
  if (!tree_.Root()) {
    Message("请按主界面上的“连接”按钮连接主机。");
    return;
  }
  ReadControls();
  busy_ = true;
  EnableButtons(false, 0);
  view_.AppendLog(nullptr);
  SetStatus("Prepare for output...");
  auto write = [&] {
    if (id == IDC_TREE) {
      TreeReportOptions report{.showFiles = options_.showFilesInTree,
                               .useChineseCharacters = options_.useChineseCharacters,
                               .extended = options_.extendedMode};
      WriteTreeReport(tree_, report, view_, &view_);
    } else if (id == IDC_LIST) {
      WriteListReport(tree_, options_.showFilesInList, view_, &view_);
    } else {
      WriteUrlReport(tree_, options_.showFilesInList, view_, &view_);
    }
  };
  if (id == IDC_URL && options_.includeUserAndPassword)
    WithCredentials(tree_, site_.user, site_.password, write);
  else
    write();
  SetStatus("Output finished");
  EnableButtons(true, 0);
  busy_ = false;
}

void MainDialog::OnHtml() {
  if (!tree_.Root()) {
    Message("请按主界面上的“连接”按钮连接主机。");
    return;
  }
  std::string path;
  if (!AskSaveFile(Handle(), "htm", "HTML 文件(*.htm)|*.htm;*.html|所有文件(*.*)|*.*||", &path))
    return;
  view_.PumpMessages();
  ReadControls();
  busy_ = true;
  EnableButtons(false, 0);
  SetStatus("Prepare for output...");
  auto write = [&] { WriteHtmlReport(tree_, path.c_str(), view_, &view_); };
  if (options_.includeUserAndPassword)
    WithCredentials(tree_, site_.user, site_.password, write);
  else
    write();
  SetStatus("Output finished");
  EnableButtons(true, 0);
  busy_ = false;
}

void MainDialog::OnLocal() {
  if (busy_) {
    view_.SetCancelFlag();
    return;
  }
  ReadControls();
  FolderPicker picker(Handle(), "本地目录", "请选择要进行列表的本地目录:");
  if (!picker.Choose()) return;
  view_.PumpMessages();
  busy_ = true;
  view_.ClearCancelFlag();
  view_.AppendLog(nullptr);
  EnableButtons(false, IDC_LOCAL);
  SetStatus("List local files...");
  if (!tree_.ScanLocal(picker.Path(), &view_)) {
    EnableButtons(true, IDC_LOCAL);
    busy_ = false;
    return;
  }
  view_.AppendLog(nullptr);
  view_.PumpMessages();
  SetStatus("Calculate total length...");
  tree_.ComputeTotals(tree_.Root());
  view_.PumpMessages();
  SetStatus("Prepare for output...");
  TreeReportOptions report{.showFiles = options_.showFilesInTree,
                           .useChineseCharacters = options_.useChineseCharacters,
                           .extended = options_.extendedMode};
  WriteTreeReport(tree_, report, view_, &view_);
  view_.PumpMessages();
  SetStatus("Output finished");
  BringToFront();
  EnableButtons(true, IDC_LOCAL);
  Message("Finished.");
  busy_ = false;
}
