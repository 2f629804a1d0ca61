#pragma once
// The firewall dialog ("防火墙"): edits the five firewall fields of a SiteParams on a
// working copy, written back only on OK.

#include "lister/app/dialog.h"
#include "lister/app/site_params.h"

class FirewallDialog : public Dialog {
 public:
  // The kinds of firewall in the order of the radio buttons, index = logon type.
  static constexpr int kTypes = 9;

  // Shows the dialog over owner; on OK the edited values go into params.
  bool Edit(HWND owner, SiteParams* params);

 protected:
  bool OnInit() override;
  void OnOk() override;

 private:
  SiteParams copy_;
};
