// The run of a remote listing, the local listing and the report buttons of the main
// dialog: everything runs on the dialog's thread, kept responsive by the view's
// PumpMessages and stopped through its cancel state.
#include "lister/app/folder_picker.h"
#include "lister/app/main_dialog.h"
#include "lister/app/message_box.h"
#include "lister/app/resource.h"
#include "lister/app/run_trace.h"
#include "lister/ftp/command_text.h"
#include "lister/ftp/listing_run.h"
#include "lister/ftp/root_name.h"
#include "lister/ftp/text_join.h"
#include "lister/report/delivery.h"

namespace {

// Copies the site record field by field into a listing request. The CA file is left empty, and the
// site's trusted fingerprint goes in as the pin.
ListingRequest ListingRequestOf(const SiteParams& site) {
  return {.logon = {.host = site.host,
                    .port = site.port,
                    .user = site.user,
                    .password = site.password,
                    .account = site.account,
                    .firewallHost = site.firewallHost,
                    .firewallUser = site.firewallUser,
                    .firewallPassword = site.firewallPassword,
                    .firewallPort = site.firewallPort,
                    .firewallLogonType = site.firewallLogonType,
                    .tls = {.security = static_cast<FtpSecurity>(site.security),
                            .caFile = "",
                            .pin = site.trustedFingerprint}},
          .remotePath = site.remotePath,
          .passive = site.passive,
          .recursive = site.listRecursive};
}

// Every field that goes into an FTP command line is free of CR, LF and NUL.
bool FitsCommands(const SiteParams& site) {
  // The first field that FitsOneCommand rejects ends the check with false.
  for (const std::string* field :
       {&site.host, &site.user, &site.password, &site.account, &site.remotePath, &site.firewallHost,
        &site.firewallUser, &site.firewallPassword}) {
    if (!FitsOneCommand(*field)) return false;
  }
  return true;
}

}  // namespace

std::string RemoteRootName(const SiteParams& site, std::size_t* prefixLength) {
  return FtpRootName(site.host, site.port, site.remotePath, prefixLength);
}

// Doubles as the stop button. While a run is busy, the same click only raises the cancel request
// that the run polls, and returns at once.
void MainDialog::OnConnect() {
  if (busy_) {
    view_.RequestCancel();
    return;
  }
  RunTrace::Start("click");
  ReadControls();
  // Controls are read and any old cancel request is cleared before validation, so even a refused
  // start leaves the records holding the box contents.
  view_.ResetCancel();
  SetStatus("Downloading...");
  if (site_.host.empty()) {
    Message("请输入主机地址然后重试。");
    return;
  }
  if (!FitsCommands(site_)) {
    Message("主机、用户、密码、远程路径和防火墙设置中不能含有回车、换行或空字符，请修改后重试。");
    return;
  }
  // A relative path gets a leading slash and the box shows the result: "pub/src" becomes
  // "/pub/src". An empty path stays empty.
  if (!site_.remotePath.empty() && site_.remotePath.front() != '/') {
    std::string rooted = "/";
    rooted += site_.remotePath;
    site_.remotePath = rooted;
    SetItemText(IDC_REMOTE_PATH, site_.remotePath);
  }
  // busy_ is set before the buttons change, so a click handled by the run's message pumping lands
  // in the cancel branch above. The Busy guard lasts until the function returns.
  busy_ = true;
  RunView::Busy pacing(view_);
  view_.ClearCancelFlag();
  // nullptr empties the view, and the previous run's remarks are dropped before new ones collect.
  view_.AppendLog(nullptr);
  view_.ForgetRunRemarks();
  view_.AppendLog("Connecting server...");
  // Every other button goes off. Connect stays on, reading 停止, as the way to stop the run.
  EnableButtons(false, IDC_CONNECT);

  // Blocks until the listing ends while it fills tree_. Progress goes to the view and status texts
  // go to the status line.
  ListingResult result = RunListing(ListingRequestOf(site_), tree_, view_,
                                    [this](const char* text) { SetStatus(text); });
  if (result.end != ListingEnd::kListed) {
    // The buttons come back before any box, so the dialog is usable again once the user answers.
    EnableButtons(true, IDC_CONNECT);
    // AskTrust is false for every failure other than an untrusted or mismatched certificate, so
    // those failures get the run's closing text as a plain message.
    bool trusted = AskTrust(result);
    if (!trusted) Message(result.closing.c_str());
    // busy_ must be false before the posted click is handled, or that click would be taken as a
    // stop request.
    busy_ = false;
    view_.AppendLog("\r\n连接失败。");
    // Trusted now: the run starts again, and the certificate is taken this time.
    if (trusted) PostMessageA(Handle(), WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    return;
  }
  SetStatus("Prepare for output...");
  TreeReportOptions report{.showFiles = options_.showFilesInTree,
                           .useChineseCharacters = options_.useChineseCharacters,
                           .extended = options_.extendedMode};
  // The tree report is written into the view, and the run's notices and unlisted folders follow it
  // at the end.
  WriteTreeReport(tree_, report, view_, &view_);
  view_.ShowRunRemarks();
  SetStatus("Output finished");
  BringToFront();
  EnableButtons(true, IDC_CONNECT);
  RunTrace::Mark("closing", "");
  Message(result.closing.c_str());
  busy_ = false;
  // The cancel state is cleared at the end as well as at the start, so no request from this run
  // carries over.
  view_.ResetCancel();
}

bool MainDialog::AskTrust(const ListingResult& result) {
  const TlsCheck& check = result.certificate;
  // Only a TLS check that ended untrusted or with a pin mismatch leads to a question. Any other
  // verdict returns false without a box.
  if (check.verdict != TlsVerdict::kUntrusted && check.verdict != TlsVerdict::kPinMismatch) {
    return false;
  }
  const CertificateFacts& facts = result.certificateFacts;
  std::string text = check.verdict == TlsVerdict::kPinMismatch
                         ? "服务器出示的证书与为该站点信任的证书不同。"
                         : JoinText({"服务器证书未通过检查 (", check.reason, ")。"});
  text += JoinText({"\r\n\r\n使用者: ", facts.subject, "\r\n颁发者: ", facts.issuer,
                    "\r\n有效期: ", facts.notBefore, " 至 ", facts.notAfter,
                    "\r\nSHA-256 指纹: ", check.fingerprint,
                    "\r\n\r\n未发送用户名和密码。是否信任此证书并为该站点保存其指纹？"});
  if (ShowMessageBox(Handle(), text.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return false;
  // The fingerprint goes into the live site record, which ListingRequestOf passes as the pin. It
  // goes into the store only when a site name is known from a save or load.
  site_.trustedFingerprint = check.fingerprint;
  if (!siteName_.empty()) store_.SaveFingerprint(siteName_, check.fingerprint);
  return true;
}

// Rewrites a report of the tree already held, using the current check boxes: IDC_TREE gives the
// tree, IDC_LIST the list, and any other id the URL list. All buttons go off with none exempt, so
// this output has no stop button.
void MainDialog::OnTextReport(int id) {
  if (!tree_.Root()) {
    Message("请按主界面上的“连接”按钮连接主机。");
    return;
  }
  ReadControls();
  busy_ = true;
  RunView::Busy pacing(view_);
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
  // User and password are joined in only for the URL list, and only when the credentials box is
  // ticked. WithCredentials runs the writer with them.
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
  // Cancel in the save dialog ends the command before any state or control changes.
  if (!AskSaveFile(Handle(), "htm", "HTML 文件(*.htm)|*.htm;*.html|所有文件(*.*)|*.*||", &path))
    return;
  // Messages that queued while the file dialog was open are handled before the long write starts.
  view_.PumpMessages();
  ReadControls();
  busy_ = true;
  RunView::Busy pacing(view_);
  EnableButtons(false, 0);
  SetStatus("Prepare for output...");
  auto write = [&] { WriteHtmlReport(tree_, path.c_str(), view_, &view_); };
  // Here the credentials box applies to the HTML report whenever it is ticked.
  if (options_.includeUserAndPassword)
    WithCredentials(tree_, site_.user, site_.password, write);
  else
    write();
  SetStatus("Output finished");
  EnableButtons(true, 0);
  busy_ = false;
}

void MainDialog::OnLocal() {
  // While a local listing is busy, this click only sets the view's cancel flag, which IsCancelled
  // reads.
  if (busy_) {
    view_.SetCancelFlag();
    return;
  }
  ReadControls();
  FolderPicker picker(Handle(), "本地目录", "请选择要进行列表的本地目录:");
  if (!picker.Choose()) return;
  view_.PumpMessages();
  busy_ = true;
  RunView::Busy pacing(view_);
  view_.ClearCancelFlag();
  view_.AppendLog(nullptr);
  EnableButtons(false, IDC_LOCAL);
  view_.ForgetRunRemarks();
  SetStatus("List local files...");
  // A failed or stopped scan re-enables the buttons and ends without a message. The view keeps
  // what it showed.
  if (!tree_.ScanLocal(picker.Path(), &view_)) {
    EnableButtons(true, IDC_LOCAL);
    busy_ = false;
    return;
  }
  view_.AppendLog(nullptr);
  view_.PumpMessages();
  SetStatus("Calculate total length...");
  // Folder totals are computed from the root here, after the scan and before the report uses them.
  tree_.ComputeTotals(tree_.Root());
  view_.PumpMessages();
  SetStatus("Prepare for output...");
  TreeReportOptions report{.showFiles = options_.showFilesInTree,
                           .useChineseCharacters = options_.useChineseCharacters,
                           .extended = options_.extendedMode};
  WriteTreeReport(tree_, report, view_, &view_);
  view_.ShowRunRemarks();
  view_.PumpMessages();
  SetStatus("Output finished");
  BringToFront();
  EnableButtons(true, IDC_LOCAL);
  Message("Finished.");
  busy_ = false;
}
