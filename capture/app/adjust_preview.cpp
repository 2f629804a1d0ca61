#include "capture/app/adjust_preview.h"

#include "capture/app/app_state.h"
#include "capture/base/resource.h"
#include "capture/grab/capture_engine.h"
#include "capture/rules/adjust_geometry.h"

namespace {

WNDPROC previewOldProc = nullptr;

void PaintPreview(HWND preview, HDC dc) {
  RECT box{};
  GetClientRect(preview, &box);
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  if (!HavePicture()) {
    HGDIOBJ oldFont = SelectObject(dc, process.messageFont);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "没有图像", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    return;
  }
  const BitmapInfoHeader* header = capture.dib.header;
  const PreviewPlace place = FitPreview(header->biWidth, header->biHeight, box.right, box.bottom);
  HPALETTE palette = process.sharedPalette ? CreatePalette(process.sharedPalette) : nullptr;
  HPALETTE oldPalette = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, header->biWidth,
                header->biHeight, capture.dib.pixels, reinterpret_cast<const BITMAPINFO*>(header),
                DIB_RGB_COLORS, SRCCOPY);
  if (palette) {
    SelectPalette(dc, oldPalette, FALSE);
    DeleteObject(palette);
  }
}

LRESULT CALLBACK PreviewProc(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(preview, &paint);
      PaintPreview(preview, dc);
      EndPaint(preview, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole control
    case WM_LBUTTONDBLCLK:
      SendMessageA(GetParent(preview), WM_COMMAND, IDC_ADJUST, 0);
      return 0;
    default:
      return CallWindowProcA(previewOldProc, preview, message, wParam, lParam);
  }
}

}  // namespace

void AttachPreview(HWND page) {
  HWND preview = GetDlgItem(page, IDC_PREVIEW);
  previewOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewProc)));
}
