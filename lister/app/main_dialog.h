#pragma once
// Treevox's main dialog: the connection fields and output options, the run of a listing on
// the dialog's own thread (kept alive through the run services of its view), the reports
// of the last tree, the view's commands, sites, firewall, local listing, help and About.

#include <string>

#include "lister/app/dialog.h"
#include "lister/app/run_view.h"
#include "lister/app/site_params.h"
#include "lister/app/site_store.h"
#include "lister/ftp/listing_run.h"
#include "lister/tree/dir_tree.h"

struct OutputOptions {
  bool extendedMode = true;
  bool showFilesInTree = true;
  bool useChineseCharacters = true;
  bool showFilesInList = true;
  bool includeUserAndPassword = false;
};

// The root name of a remote run: "ftp://" host [":" port] [path without trailing "/"], and
// the number of characters of the path that a recursive listing's headers repeat (the path
// without its leading and trailing "/").
std::string RemoteRootName(const SiteParams& site, std::size_t* prefixLength);

class MainDialog : public Dialog {
 public:
  explicit MainDialog(std::string iniPath) : store_(std::move(iniPath)) {}

  // Buttons (push buttons, check boxes, radio buttons, group boxes) are switched on or off,
  // all but exempt (0 for none), which stays enabled and reads "停止" while the others are
  // off.
  void EnableButtons(bool enable, int exempt);

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
  void OnOk() override {}
  void OnCancel() override;

 private:
  // Reads the controls into the records, in the dialog's fixed order; a port box that holds
  // no integer stops the reading there (its message shown), the rest keeps its values.
  void ReadControls();
  void ShowControls();
  void ShowSecurity();
  void SetStatus(const char* text);
  void Message(const char* text) { ShowMessageText(text, MB_OK); }
  void ShowMessageText(const char* text, UINT type);
  void BringToFront();

  // Commands.
  void OnConnect();
  void OnTextReport(int id);
  void OnHtml();
  void OnSaveView();
  void OnCopy();
  void OnSelectAll();
  void OnHelp();
  void OnLocal();
  void OnFirewall();
  void OnSaveSite();
  void OnLoadSite();
  void OnSecurityChange();
  // Over TLS, a run that failed on the server's certificate: shows it and asks whether to
  // trust it for this site; true when the user did (its fingerprint is then kept).
  bool AskTrust(const ListingResult& result);

  // Window behaviour.
  void OnSize(int width, int height);
  void OnContextMenu(HWND window, LPARAM position);
  bool OnPaintIconic();

  // The stop button's own caption is kept in at most this many bytes while it reads "停止".
  static constexpr std::size_t kMaxSavedCaption = 15;

  SiteStore store_;
  SiteParams site_;
  // The site last saved or loaded: a certificate trusted later is stored with it.
  std::string siteName_;
  OutputOptions options_;
  DirTree tree_;
  RunView view_;
  bool busy_ = false;
  std::string savedCaption_;
  HICON icon_ = nullptr;
  SIZE minimumSize_{0, 0};
  SIZE clientSize_{0, 0};
};
