/*
 * Edits the firewall part of a site on a working copy that the dialog fills and reads back. Edit
 * copies the whole SiteParams in, runs the dialog, and on IDOK copies back only the five firewall
 * fields. OnInit shows them, and OnOk reads them, validates the port and closes.
 */
#include "lister/app/firewall_dialog.h"

#include "lister/app/resource.h"

bool FirewallDialog::Edit(HWND owner, SiteParams* params) {
  copy_ = *params;
  if (RunModal(owner, IDD_FIREWALL) != IDOK) return false;
  // Only the firewall fields go back, so anything else in params is left as the caller had it.
  params->firewallHost = copy_.firewallHost;
  params->firewallUser = copy_.firewallUser;
  params->firewallPassword = copy_.firewallPassword;
  params->firewallPort = copy_.firewallPort;
  params->firewallLogonType = copy_.firewallLogonType;
  return true;
}

bool FirewallDialog::OnInit() {
  SetItemText(IDC_FW_HOST, copy_.firewallHost);
  SetInt(IDC_FW_PORT, copy_.firewallPort);
  SetItemText(IDC_FW_USER, copy_.firewallUser);
  SetItemText(IDC_FW_PASSWORD, copy_.firewallPassword);
  // A type outside the table (from a hand-edited site) checks no button.
  for (int i = 0; i < kTypes; ++i) SetChecked(IDC_FW_TYPE_FIRST + i, i == copy_.firewallLogonType);
  return true;
}

void FirewallDialog::OnOk() {
  int port = copy_.firewallPort;
  // A bad port returns without End, so the dialog stays open with the focus in the port box and
  // copy_ untouched.
  if (!ReadInt(IDC_FW_PORT, &port)) return;
  copy_.firewallHost = ItemText(IDC_FW_HOST);
  copy_.firewallPort = port;
  copy_.firewallUser = ItemText(IDC_FW_USER);
  copy_.firewallPassword = ItemText(IDC_FW_PASSWORD);
  // -1 remains when no radio button is checked. If several were checked, the highest index would
  // win.
  copy_.firewallLogonType = -1;
  for (int i = 0; i < kTypes; ++i) {
    if (IsChecked(IDC_FW_TYPE_FIRST + i)) copy_.firewallLogonType = i;
  }
  End(IDOK);
}
