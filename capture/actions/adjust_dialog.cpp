/*
 * Runs the modal Adjust dialog over the shared capture. OpenAdjust passes an AdjustDialog on its
 * own stack through DialogBoxParamA; WM_INITDIALOG stores its address in DWLP_USER, and every
 * later handler finds it through DialogOf. The dialog puts the display window from adjust_view in
 * place of its placeholder control and hands it the working picture and the crop. It keeps its
 * right-hand controls and the view at margins measured from the resource layout. Crop, Original
 * and the mode list rebuild the working picture from capture.raw through RebuildPicture and send
 * WM_PICTURECHANGED to the main window, while Trim only moves the crop. After the dialog ends, OK
 * writes the current area and mode into the raw capture's accepted fields, and any other result
 * rebuilds the accepted area when it differs.
 */
#include "capture/actions/adjust_dialog.h"

#include <windows.h>

#include <commctrl.h>

#include "capture/actions/adjust_view.h"
#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/grab/capture_engine.h"
#include "capture/rules/auto_trim.h"
#include "imaging/convert_capture.h"

namespace {

// A mouse position this close to the window's bottom-right corner sizes it from there.
constexpr int kCornerReach = 15;
// The size grip drawn in the client area's bottom-right corner.
constexpr int kGripSize = 15;

// Controls that keep their distance from the dialog's right edge.
constexpr int kRightControls[] = {IDOK,     IDCANCEL, IDC_ADJUST_SEPARATOR, IDC_ADJUST_ACTIONS,
                                  IDC_CROP, IDC_TRIM, IDC_ORIGINAL};
// Sizes rightMargin, so an index names the same control in both arrays.
constexpr int kRightCount = sizeof kRightControls / sizeof kRightControls[0];

// Per-opening state. It lives for the whole modal loop on OpenAdjust's stack and is reached only
// through DWLP_USER.
struct AdjustDialog {
  bool autoTrim = false;
  AdjustView view;
  SIZE minimum = {};                  // the window's size as the resource makes it
  int rightMargin[kRightCount] = {};  // client width minus each control's left edge
  SIZE viewMargin = {};               // client size minus the view's right and bottom edges
};

// Null until WM_INITDIALOG stores the pointer, so messages that arrive earlier, such as
// WM_GETMINMAXINFO, must check for it.
AdjustDialog* DialogOf(HWND dialog) {
  return reinterpret_cast<AdjustDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// A dialog procedure returns only handled or not; a message's real result, here the hit-test code,
// has to go into DWLP_MSGRESULT.
void SetResult(HWND dialog, LONG_PTR result) {
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
}

// Converts the child's screen rectangle into the dialog's client coordinates; MapWindowPoints
// treats the RECT as two POINTs.
RECT ChildRect(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The crop covering the whole working picture, in its pixels, read from the DIB header.
CropRect WholePicture() {
  return {0, 0, capture.dib.header->biWidth, capture.dib.header->biHeight};
}

bool IsWholePicture(const CropRect& crop) {
  const CropRect whole = WholePicture();
  return crop.left == whole.left && crop.top == whole.top && crop.right == whole.right &&
         crop.bottom == whole.bottom;
}

// The crop becomes the picture: rebuilt from the raw capture in the current mode.
void Crop(AdjustDialog* state) {
  // The crop is relative to the working picture, so the current area's origin is added to reach
  // raw coordinates: current area at (100, 50) and crop (10, 20)-(40, 60) rebuild raw (110, 70),
  // 30 x 40.
  const CropRect crop = state->view.crop;
  if (crop.right <= crop.left || crop.bottom <= crop.top) return;  // nothing to keep
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  RebuildPicture(capture.currentX + crop.left, capture.currentY + crop.top, crop.right - crop.left,
                 crop.bottom - crop.top, capture.currentMode);
  // The new picture is the old crop, so the crop now covers all of it. It becomes empty when the
  // rebuild left no picture.
  state->view.crop = HavePicture() ? WholePicture() : CropRect{};
  ZoomToFitCrop(&state->view);
  ShowCropSize(state->view);
  SendMessageA(process.mainWindow, WM_PICTURECHANGED, 0, 0);
  SetCursor(old);
}

// Expresses the whole raw capture in the current picture's coordinates. With currentX 100 and a
// raw width of 800 the crop runs from -100 to 700, and Crop adds 100 back, rebuilding raw x 0,
// width 800.
void BackToOriginal(AdjustDialog* state) {
  state->view.crop = {-capture.currentX, -capture.currentY, capture.raw.width - capture.currentX,
                      capture.raw.height - capture.currentY};
  Crop(state);
}

// Only the crop moves and nothing is rebuilt; ApplyZoom at the same step recentres on the new crop
// and repaints.
void AutoTrimCrop(AdjustDialog* state) {
  if (!HavePicture()) return;
  state->view.crop = AutoTrim(capture.dib, state->view.crop);
  ApplyZoom(&state->view, state->view.zoomStep);
  ShowCropSize(state->view);
}

void OnModeChange(HWND dialog) {
  // List index 0 is mode 1, as FillModeList's CB_SETCURSEL with currentMode - 1 shows. No
  // selection (CB_ERR, -1) becomes 0 and fails the range check.
  const int32_t mode =
      static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_ADJUST_MODE, CB_GETCURSEL, 0, 0)) + 1;
  if (mode < kColorBlackWhite || mode > kColorTrue || mode == capture.currentMode) return;
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  RebuildPicture(capture.currentX, capture.currentY, capture.currentWidth, capture.currentHeight,
                 mode);
  // The area and crop are unchanged, so only the view needs repainting.
  InvalidateRect(DialogOf(dialog)->view.window, nullptr, FALSE);
  SendMessageA(process.mainWindow, WM_PICTURECHANGED, 0, 0);
  SetCursor(old);
}

void OnCancel(HWND dialog, AdjustDialog* state) {
  // The Escape key arrives as IDCANCEL. While MouseBusy reports a mouse operation in the view,
  // Escape ends that operation instead of closing the dialog.
  if (MouseBusy(state->view)) {
    // A right-button press ends a rubber band as the user's own would; the release follows
    // so that the button is not left down.
    mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
    return;
  }
  // OpenAdjust then brings back the accepted area and mode.
  EndDialog(dialog, IDCANCEL);
}

// `code` is the control's notification code, which matters only for the mode list.
void OnCommand(HWND dialog, int id, int code) {
  AdjustDialog* state = DialogOf(dialog);
  switch (id) {
    case IDC_CROP:
      Crop(state);
      return;
    case IDC_ORIGINAL:
      BackToOriginal(state);
      return;
    case IDC_TRIM:
      AutoTrimCrop(state);
      return;
    case IDC_ADJUST_MODE:
      if (code == CBN_SELCHANGE) OnModeChange(dialog);
      return;
    case IDOK:
      // A pending crop is applied first, so that the rectangle on screen is what gets accepted; a
      // whole-picture crop would rebuild the same picture and is skipped.
      if (HavePicture() && !IsWholePicture(state->view.crop)) Crop(state);
      EndDialog(dialog, IDOK);
      return;
    case IDCANCEL:
      OnCancel(dialog, state);
      return;
    default:
      return;
  }
}

// Must run before PlaceWindow resizes the dialog, so that the minimum size and margins come from
// the resource layout. Example: client width 600 and OK's left edge at 510 give a margin of 90, so
// at width 800 OK moves to 710.
void MeasureLayout(HWND dialog, AdjustDialog* state) {
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  state->minimum = {window.right - window.left, window.bottom - window.top};
  for (int i = 0; i < kRightCount; ++i) {
    state->rightMargin[i] =
        client.right - ChildRect(dialog, GetDlgItem(dialog, kRightControls[i])).left;
  }
  // The placeholder is measured here, before OnInitDialog destroys it; the display window later
  // takes its place.
  const RECT view = ChildRect(dialog, GetDlgItem(dialog, IDC_ADJUST_VIEW));
  state->viewMargin = {client.right - view.right, client.bottom - view.bottom};
}

// width and height are the new client size. WM_SIZE can arrive before the state or the display
// window exists, and minimizing changes no layout.
void OnSize(HWND dialog, WPARAM kind, int width, int height) {
  AdjustDialog* state = DialogOf(dialog);
  if (!state || !state->view.window || kind == SIZE_MINIMIZED) return;
  for (int i = 0; i < kRightCount; ++i) {
    HWND control = GetDlgItem(dialog, kRightControls[i]);
    const RECT r = ChildRect(dialog, control);
    // Only x moves: the control keeps its top and size.
    SetWindowPos(control, nullptr, width - state->rightMargin[i], r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const RECT view = ChildRect(dialog, state->view.window);
  // The view keeps its top-left corner and grows so that its right and bottom margins stay as
  // measured.
  SetWindowPos(state->view.window, nullptr, 0, 0, width - state->viewMargin.cx - view.left,
               height - state->viewMargin.cy - view.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Recomputes the view's size and scroll for the new area, then repaints.
  ApplyZoom(&state->view, state->view.zoomStep);
  // A maximized size is not stored, so the next opening gets the last normal size; the maximized
  // flag is saved at WM_DESTROY.
  if (kind != SIZE_MAXIMIZED) {
    RECT window{};
    GetWindowRect(dialog, &window);
    process.settings.AdjustWindowWidth = window.right - window.left;
    process.settings.AdjustWindowHeight = window.bottom - window.top;
  }
  // The whole dialog is invalidated so that the grip is drawn at its new corner and the old one is
  // erased.
  InvalidateRect(dialog, nullptr, TRUE);
}

void PaintGrip(HWND dialog) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  RECT client{};
  GetClientRect(dialog, &client);
  RECT grip = {client.right - kGripSize, client.bottom - kGripSize, client.right, client.bottom};
  DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  EndPaint(dialog, &paint);
}

// lParam holds screen coordinates; the short casts keep negative positions on monitors left of or
// above the primary one. A maximized window gets no corner; 0 means the default hit test applies.
LRESULT CornerHit(HWND dialog, LPARAM lParam) {
  RECT window{};
  GetWindowRect(dialog, &window);
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  if (!IsZoomed(dialog) && x >= window.right - kCornerReach && y >= window.bottom - kCornerReach &&
      x < window.right && y < window.bottom) {
    return HTBOTTOMRIGHT;
  }
  return 0;
}

// Adds the names in mode order from kColorBlackWhite, so a list index is mode - 1.
void FillModeList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_ADJUST_MODE);
  for (int32_t mode = kColorBlackWhite; mode <= kColorTrue; ++mode) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kColourModeTable[mode].name));
  }
  SendMessageA(list, CB_SETCURSEL, capture.currentMode - 1, 0);
}

// Centres the saved size on the primary screen: width 800 on a 1920-pixel screen gives left 560.
void PlaceWindow(HWND dialog) {
  const int width = process.settings.AdjustWindowWidth;
  const int height = process.settings.AdjustWindowHeight;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Maximizing after the normal size is set makes a later restore return to that size.
  if (process.settings.AdjustWindowMaximized == 1) ShowWindow(dialog, SW_MAXIMIZE);
}

// Order matters. The pointer is stored first so that messages sent during setup find the state;
// layout is measured before PlaceWindow resizes; zoom to fit runs after it, so the fit uses the
// final view size.
bool OnInitDialog(HWND dialog, AdjustDialog* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  MeasureLayout(dialog, state);
  HWND placeholder = GetDlgItem(dialog, IDC_ADJUST_VIEW);
  const RECT place = ChildRect(dialog, placeholder);
  // Frees the placeholder's id, which CreateDisplayWindow reuses, so GetDlgItem(IDC_ADJUST_VIEW)
  // finds the view afterwards.
  DestroyWindow(placeholder);
  AdjustView& view = state->view;
  view.picture = &capture.dib;
  view.palette = process.sharedPalette;
  view.sizeLabel = GetDlgItem(dialog, IDC_SIZE_LABEL);
  view.zoomGroup = GetDlgItem(dialog, IDC_ZOOM_GROUP);
  view.zoomSlider = GetDlgItem(dialog, IDC_ZOOM_SLIDER);
  view.wheelMessage = process.wheelMessage;
  view.crop = WholePicture();
  if (state->autoTrim) view.crop = AutoTrim(capture.dib, view.crop);
  // Without a display window the dialog ends as if cancelled.
  if (!RegisterDisplayClass(process.instance) ||
      !CreateDisplayWindow(dialog, place, IDC_ADJUST_VIEW, &view)) {
    EndDialog(dialog, IDCANCEL);
    return FALSE;
  }
  FillModeList(dialog);
  // The range matches the steps that ApplyZoom clamps to.
  SendMessageA(view.zoomSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, kZoomSteps - 1));
  PlaceWindow(dialog);
  ZoomToFitCrop(&view);
  ShowCropSize(view);
  SetFocus(view.window);
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK AdjustDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  AdjustDialog* state = DialogOf(dialog);
  // A registered wheel message is forwarded to the view. The nonzero test keeps WM_NULL from
  // matching when none was registered.
  if (state && message == process.wheelMessage && process.wheelMessage != 0) {
    SendMessageA(state->view.window, message, wParam, lParam);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the &state that OpenAdjust gave DialogBoxParamA.
      return OnInitDialog(dialog, reinterpret_cast<AdjustDialog*>(lParam));
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      // Only the zoom slider counts. An unchanged position is ignored, so that merely touching the
      // thumb does not recentre.
      if (state && reinterpret_cast<HWND>(lParam) == state->view.zoomSlider) {
        const int32_t step =
            static_cast<int32_t>(SendMessageA(state->view.zoomSlider, TBM_GETPOS, 0, 0));
        if (step != state->view.zoomStep) ApplyZoom(&state->view, step);
      }
      return TRUE;
    case WM_MOUSEWHEEL:
      if (state) SendMessageA(state->view.window, message, wParam, lParam);
      return TRUE;
    case WM_SIZE:
      OnSize(dialog, wParam, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_GETMINMAXINFO:
      // The dialog cannot be made smaller than its resource size.
      if (state)
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {state->minimum.cx,
                                                                 state->minimum.cy};
      return TRUE;
    case WM_NCHITTEST: {
      const LRESULT hit = CornerHit(dialog, lParam);
      // FALSE leaves hit testing everywhere else to the default.
      if (hit == 0) return FALSE;
      SetResult(dialog, hit);
      return TRUE;
    }
    case WM_PAINT:
      PaintGrip(dialog);
      return TRUE;
    case WM_DESTROY:
      // Read back by PlaceWindow at the next opening.
      process.settings.AdjustWindowMaximized = IsZoomed(dialog) ? 1 : 0;
      return FALSE;
    default:
      return FALSE;
  }
}

// True when the current area and mode equal the raw capture's accepted ones; Cancel rebuilds only
// when they differ.
bool SameAsAccepted() {
  const RawCapture& raw = capture.raw;
  return capture.currentX == raw.cropX && capture.currentY == raw.cropY &&
         capture.currentWidth == raw.cropWidth && capture.currentHeight == raw.cropHeight &&
         capture.currentMode == raw.colourMode;
}

}  // namespace

// ConvertCapture writes capture.dib. Only a -1 that still leaves a picture keeps the current
// fields; any other result records the new area and mode, failures that leave no picture included.
int32_t RebuildPicture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) {
  const int32_t result = ConvertCapture(&capture.raw, &capture.dib, x, y, width, height, mode);
  if (result == -1 && HavePicture()) return result;  // refused: the picture is kept as it was
  capture.currentX = x;
  capture.currentY = y;
  capture.currentWidth = width;
  capture.currentHeight = height;
  capture.currentMode = mode;
  return result;
}

int32_t OpenAdjust(bool autoTrim) {
  AdjustDialog state;
  state.autoTrim = autoTrim;
  const INT_PTR result =
      DialogBoxParamA(process.instance, MAKEINTRESOURCEA(IDD_ADJUST), process.mainWindow,
                      AdjustDialogProc, reinterpret_cast<LPARAM>(&state));
  // Only OK stores the current area and mode as the accepted one, in the raw capture's 16-bit
  // fields, and clears seriesSaved.
  if (result == IDOK) {
    RawCapture& raw = capture.raw;
    raw.cropX = static_cast<uint16_t>(capture.currentX);
    raw.cropY = static_cast<uint16_t>(capture.currentY);
    raw.cropWidth = static_cast<uint16_t>(capture.currentWidth);
    raw.cropHeight = static_cast<uint16_t>(capture.currentHeight);
    raw.colourMode = static_cast<uint16_t>(capture.currentMode);
    capture.seriesSaved = false;
  } else if (!SameAsAccepted()) {
    const RawCapture& raw = capture.raw;
    RebuildPicture(raw.cropX, raw.cropY, raw.cropWidth, raw.cropHeight, raw.colourMode);
  }
  // Sent on every ending, so the main window shows whichever picture is now current.
  SendMessageA(process.mainWindow, WM_PICTURECHANGED, 0, 0);
  return static_cast<int32_t>(result);
}
