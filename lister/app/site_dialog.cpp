/*
 * Runs the site list dialog. OnInit fills the list box with the section names the store reads, and
 * picking an entry copies its name into the name field. OK or a double click then hands back
 * whatever that field holds through Choose. Delete removes the picked entry from the list, and its
 * section from the store, once the user confirms.
 */
#include "lister/app/site_dialog.h"

#include "lister/app/message_box.h"
#include "lister/app/resource.h"

bool SiteDialog::Choose(HWND owner, std::string* name) {
  // Any other result, such as Cancel, leaves *name untouched.
  if (RunModal(owner, IDD_SITES) != IDOK) return false;
  *name = name_;
  return true;
}

bool SiteDialog::OnInit() {
  HWND list = Item(IDC_SITE_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& site : store_.LoadSiteNames())
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(site.c_str()));
  SetItemText(IDC_SITE_NAME, "");
  return true;
}

std::string SiteDialog::SelectedName() const {
  HWND list = Item(IDC_SITE_LIST);
  LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return std::string();
  LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return std::string();
  // LB_GETTEXT writes a terminating NUL after the length characters, so the buffer gets one byte
  // more and the resize drops it again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool SiteDialog::OnCommand(int id, int code, HWND) {
  if (id == IDC_SITE_LIST && code == LBN_SELCHANGE) {
    SetItemText(IDC_SITE_NAME, SelectedName());
    return true;
  }
  if (id == IDC_SITE_LIST && code == LBN_DBLCLK) {
    // A double click acts as OK on what the name field holds.
    OnOk();
    return true;
  }
  if (id == IDC_SITE_DELETE && code == BN_CLICKED) {
    OnDelete();
    return true;
  }
  return false;
}

void SiteDialog::OnOk() {
  name_ = ItemText(IDC_SITE_NAME);
  if (name_.empty()) {
    ShowMessageBox(Handle(), "对不起，主机名不能为空。", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(Item(IDC_SITE_NAME));
    return;
  }
  End(IDOK);
}

void SiteDialog::OnDelete() {
  HWND list = Item(IDC_SITE_LIST);
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(MB_OK);
    return;
  }
  LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) {
    ShowMessageBox(Handle(), "请先从列表中选择要删除的站点。", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (ShowMessageBox(Handle(), "确定要从列表中删除该站点吗？", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Read before LB_DELETESTRING, because SelectedName goes through the current selection, which
  // that message removes.
  std::string name = SelectedName();
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  store_.DeleteSite(name);
}
