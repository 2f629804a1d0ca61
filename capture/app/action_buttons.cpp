/*
 * Subclasses the five action buttons of a page so that, after the standard button has painted, an
 * image is drawn at its left. The image comes from the program's image list or from the system's
 * small icons. The save, copy and print buttons have fixed images. The edit button's image follows
 * the SendTarget setting, which is why RefreshEditButtonImage repaints it when that setting
 * changes.
 */
#include "capture/app/action_buttons.h"

#include <commctrl.h>

#include <cstring>

#include "capture/actions/send_targets.h"
#include "capture/app/app_state.h"
#include "capture/base/resource.h"

namespace {

// The image's place at 96 dots per inch; it moves with the button's text at other settings.
constexpr int kImageLeft = 5;
constexpr int kImageTop = 3;
constexpr int kBaseDpi = 96;

// Indices into bitmap 203.
constexpr int kImageImageEditor = 2;
constexpr int kImagePrint = 3;
constexpr int kImageSaveAs = 6;
constexpr int kImageSaveNext = 7;
constexpr int kImageCopy = 8;
constexpr int kImageAskForTarget = 10;
constexpr int kImageWord = 11;

struct FixedImage {
  int id;
  int image;
};
// The buttons whose image never changes, with their index in the program's image list.
constexpr FixedImage kFixedImages[] = {{IDC_SAVE_AS, kImageSaveAs},
                                       {IDC_SAVE_NEXT, kImageSaveNext},
                                       {IDC_COPY, kImageCopy},
                                       {IDC_PRINT, kImagePrint}};

struct TargetImage {
  const char* target;
  int image;
};
constexpr TargetImage kTargetImages[] = {{kAskForTarget, kImageAskForTarget},
                                         {kImageEditorName, kImageImageEditor},
                                         {kWordName, kImageWord}};

// The procedure replaced on the first button subclassed; all five buttons pass their messages on
// to it.
WNDPROC buttonProc = nullptr;

// One image of an image list: the program's own, or the system's small icons.
struct ButtonImage {
  HIMAGELIST list = nullptr;
  int index = -1;
};

// The edit button shows where the picture goes: the built-in targets and asking have images
// of their own, a Send To entry its small icon.
ButtonImage EditImage() {
  for (const TargetImage& row : kTargetImages) {
    if (std::strcmp(process.settings.SendTarget, row.target) == 0)
      return {process.images, row.image};
  }
  const SendTargetList& targets = SendTargets();
  // This match is exact, while DropOnTarget matches without case. A setting that names no Send To
  // entry, or no small-icon list at all, falls back to the asking image.
  int entry = targets.FindExact(process.settings.SendTarget);
  if (entry >= 0 && targets.At(entry).kind == TargetKind::kSendTo && SendToIcons()) {
    return {SendToIcons(), targets.At(entry).iconIndex};
  }
  return {process.images, kImageAskForTarget};
}

ButtonImage ImageOf(HWND button) {
  int id = GetDlgCtrlID(button);
  if (id == IDC_EDIT) return EditImage();
  for (const FixedImage& row : kFixedImages) {
    if (row.id == id) return {process.images, row.image};
  }
  return {};
}

void DrawImage(HWND button) {
  ButtonImage image = ImageOf(button);
  if (image.index < 0 || !image.list) return;
  // While the button is pushed, the image moves one pixel right and down, along with the button's
  // text.
  int shift = (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0;
  HDC dc = GetDC(button);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // Offsets grow with the screen's resolution. At 120 dots per inch, the left offset is MulDiv(5,
  // 120, 96) = 6 and the top offset is MulDiv(3, 120, 96) = 4.
  ImageList_Draw(image.list, image.index, dc, MulDiv(kImageLeft, dpi, kBaseDpi) + shift,
                 MulDiv(kImageTop, dpi, kBaseDpi) + shift, ILD_TRANSPARENT);
  ReleaseDC(button, dc);
}

LRESULT CALLBACK ActionButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallWindowProcA(buttonProc, button, message, wParam, lParam);
  // The image is drawn after the default handling of WM_PAINT and BM_SETSTATE, so the button's own
  // painting cannot cover it.
  if (message == WM_PAINT || message == BM_SETSTATE) DrawImage(button);
  return result;
}

}  // namespace

void AttachActionButtonImages(HWND page) {
  for (int id : {IDC_SAVE_AS, IDC_SAVE_NEXT, IDC_COPY, IDC_EDIT, IDC_PRINT}) {
    auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        GetDlgItem(page, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ActionButtonProc)));
    if (!buttonProc) buttonProc = previous;
  }
}

void RefreshEditButtonImage(HWND page) {
  InvalidateRect(GetDlgItem(page, IDC_EDIT), nullptr, TRUE);
}
