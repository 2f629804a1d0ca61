#pragma once
// A static text that behaves like a link on a web page: underlined, drawn in the link,
// visited or hover colour, a hand cursor over it, a tool tip with its address, and a click
// that opens the address with the shell (or, failing that, with the program registered for
// ".htm" files). The object must outlive the static it is attached to.

#include <windows.h>

#include <string>

class HyperlinkControl {
 public:
  static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
  static constexpr COLORREF kVisitedColour = RGB(85, 26, 139);

  HyperlinkControl();
  ~HyperlinkControl();
  HyperlinkControl(const HyperlinkControl&) = delete;
  HyperlinkControl& operator=(const HyperlinkControl&) = delete;

  // Turns the static into a link; an empty address takes the static's text, an empty text
  // shows the address.
  void Attach(HWND control);
  void SetUrl(const std::string& url);
  const std::string& Url() const { return url_; }
  bool Visited() const { return visited_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void OnMouseMove(POINT point);
  void Click();
  void FitToText();
  void UpdateToolTip();
  static HCURSOR LoadHandCursor();

  std::string url_;
  COLORREF hoverColour_;
  bool mouseOver_ = false;
  // A left press began on the link and the capture has stayed with it since.
  bool pressed_ = false;
  bool visited_ = false;
  bool underline_ = true;
  bool adjustToFit_ = true;
  HWND window_ = nullptr;
  WNDPROC previous_ = nullptr;
  HFONT font_ = nullptr;
  HCURSOR cursor_ = nullptr;
  HWND toolTip_ = nullptr;
};

// The text shown after "Unable to open hyperlink:\n\n" for a shell result code.
std::string HyperlinkErrorText(INT_PTR code);
// Starts url with the shell's "open" verb, then with the program registered for ".htm";
// returns the result code (above 32 on success).
INT_PTR OpenHyperlink(const std::string& url, int showCommand);
