#pragma once
// The site manager ("站点管理"): one dialog for saving and loading, listing the sites of
// the INI file; deleting a site there removes it from the file at once.

#include <string>

#include "lister/app/dialog.h"
#include "lister/app/site_store.h"

class SiteDialog : public Dialog {
 public:
  explicit SiteDialog(const SiteStore& store) : store_(store) {}
  // True with the typed or picked name when the user pressed OK.
  bool Choose(HWND owner, std::string* name);

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnOk() override;

 private:
  void OnDelete();
  std::string SelectedName() const;

  const SiteStore& store_;
  std::string name_;
};
