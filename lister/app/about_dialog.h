#pragma once
// The About box ("关于"): icon, version line, author and two links.

#include "lister/app/dialog.h"
#include "lister/app/hyperlink_control.h"

class AboutDialog : public Dialog {
 public:
  static constexpr const char* kMailAddress = "mailto:support@orvanta.example";
  static constexpr const char* kWebAddress = "http://www.orvanta.example/treevox/";

  void Show(HWND owner);

 protected:
  bool OnInit() override;

 private:
  HyperlinkControl mail_;
  HyperlinkControl web_;
};
