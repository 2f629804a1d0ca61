/*
 * Attaches the About box's two link controls to their dialog items when it opens, and shows it
 * modally.
 */
#include "lister/app/about_dialog.h"

#include "lister/app/resource.h"

bool AboutDialog::OnInit() {
  mail_.SetUrl(kMailAddress);
  mail_.Attach(Item(IDC_ABOUT_MAIL));
  web_.SetUrl(kWebAddress);
  web_.Attach(Item(IDC_ABOUT_WEB));
  return true;
}

void AboutDialog::Show(HWND owner) {
  RunModal(owner, IDD_ABOUT);
}
