// Printing the working picture on one page of the chosen printer, placed as the print settings
// say, with a cancel dialog that can stop the job until its page is ended.
#include <windows.h>

#include "capture/actions/print_printers.h"
#include "capture/actions/run_action.h"
#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"
#include "capture/rules/print_layout.h"

namespace {

bool printCancelled = false;
HWND cancelDialog = nullptr;

INT_PTR CALLBACK CancelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    printCancelled = true;
    DestroyWindow(dialog);
    cancelDialog = nullptr;
    return TRUE;
  }
  return FALSE;
}

// Keeps the program's messages flowing while the job is built; false once the user cancelled.
BOOL CALLBACK AbortProc(HDC, int) {
  if (!cancelDialog) return !printCancelled;
  MSG message;
  while (!printCancelled && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The end of the program stops the job; the quit is handed back to the main loop.
      printCancelled = true;
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (cancelDialog && IsDialogMessageA(cancelDialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return !printCancelled;
}

PrintDevice DeviceOf(HDC dc) {
  return {static_cast<double>(GetDeviceCaps(dc, LOGPIXELSX)),
          static_cast<double>(GetDeviceCaps(dc, LOGPIXELSY)),
          static_cast<double>(GetDeviceCaps(dc, PHYSICALOFFSETX)),
          static_cast<double>(GetDeviceCaps(dc, PHYSICALOFFSETY)),
          static_cast<double>(GetDeviceCaps(dc, PHYSICALWIDTH)),
          static_cast<double>(GetDeviceCaps(dc, PHYSICALHEIGHT))};
}

// The layout for the working picture; margins raised to the device's offsets are kept.
PrintLayout LayoutFor(HDC dc) {
  CaptureSettings& s = process.settings;
  // Screen size needs a known monitor size: "忽略" and unknown lengths take the custom row.
  MonitorSizeRow row = MonitorRow(s, s.MonitorSize == 0 ? kCustomMonitorRow : s.MonitorSize);
  PrintRequest request{};
  request.pictureWidth = capture.dib.header->biWidth;
  request.pictureHeight = capture.dib.header->biHeight;
  request.screenWidth = capture.monitorWidth;
  request.screenHeight = capture.monitorHeight;
  request.monitorWidthCm = ScreenSizeLength(row.width, s.MonitorWidth, kDefaultMonitorWidthCm);
  request.monitorHeightCm = ScreenSizeLength(row.height, s.MonitorHeight, kDefaultMonitorHeightCm);
  request.size = s.PrintSize;
  request.zoom = s.PrintZoom;
  request.noClip = s.PrintNoClip == 1;
  request.position = s.PrintPosition;
  PrintMargins margins{s.PrintMarginTop, s.PrintMarginLeft, s.PrintMarginBottom,
                       s.PrintMarginRight};
  PrintLayout layout = ComputePrintLayout(DeviceOf(dc), request, &margins);
  s.PrintMarginTop = static_cast<float>(margins.top);
  s.PrintMarginLeft = static_cast<float>(margins.left);
  s.PrintMarginBottom = static_cast<float>(margins.bottom);
  s.PrintMarginRight = static_cast<float>(margins.right);
  return layout;
}

int32_t PrinterError() {
  ShowMessage(IDS_PRINTER_ERROR, MB_OK | MB_ICONERROR);
  return -1;
}

void CloseCancelDialog() {
  if (cancelDialog) DestroyWindow(cancelDialog);
  cancelDialog = nullptr;
}

// Draws the picture with the shared palette realised; false when the device refused it.
bool DrawPicture(HDC dc, const PrintLayout& layout) {
  HPALETTE palette = CreatePalette(process.sharedPalette);
  HPALETTE oldPalette = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  SetStretchBltMode(dc, COLORONCOLOR);
  const BitmapInfoHeader* header = capture.dib.header;
  int lines = StretchDIBits(dc, layout.x, layout.y, layout.width, layout.height, 0, 0,
                            header->biWidth, header->biHeight, capture.dib.pixels,
                            reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  if (palette) DeleteObject(palette);
  return lines > 0;  // 0 or GDI_ERROR: refused
}

}  // namespace

int32_t PrintPicture() {
  if (!HavePicture()) return 1;
  const int32_t printer = process.settings.printerIndex;
  if (!PrintersReady() || printer < 0 || PrinterName(printer)[0] == '\0') {
    ShowMessage(IDS_NO_PRINTER, MB_OK | MB_ICONERROR);
    return 0;
  }
  DEVMODEA* mode = PreparePrinterMode(printer);
  HDC dc = CreateDCA("WINSPOOL", PrinterName(printer), nullptr, mode);
  if (!dc) return PrinterError();
  if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB)) {
    DeleteDC(dc);
    return PrinterError();
  }
  HWND foreground = GetForegroundWindow();
  const PrintLayout layout = LayoutFor(dc);
  HRGN clip = CreateRectRgn(layout.clipLeft, layout.clipTop, layout.clipRight, layout.clipBottom);
  SelectClipRgn(dc, clip);

  printCancelled = false;
  SetAbortProc(dc, AbortProc);
  // The main window is disabled as under a modal dialog: no capture can replace the picture
  // and no second print start while this one runs.
  EnableWindow(process.mainWindow, FALSE);
  cancelDialog = CreateDialogParamA(process.instance, MAKEINTRESOURCEA(IDD_PRINT_CANCEL),
                                    process.mainWindow, CancelDialogProc, 0);
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = "Scrivel Pro";
  const int job = StartDocA(dc, &document);
  int32_t result = 0;
  if (job <= 0 || StartPage(dc) <= 0) {
    // A job stopped by the abort procedure is no printer error.
    if (job > 0) AbortDoc(dc);
    if (!printCancelled) result = PrinterError();
  } else {
    // Margins that leave no room on the page leave it empty.
    const bool drawn = layout.width <= 0 || layout.height <= 0 || DrawPicture(dc, layout);
    if (!drawn) ShowMessage(IDS_PRINTER_ERROR, MB_OK | MB_ICONERROR);
    // The last chance to stop the job: once its page is ended it belongs to the spooler.
    AbortProc(dc, 0);
    if (printCancelled) {
      // The page is never ended and the spooled job is thrown away: nothing is printed.
      AbortDoc(dc);
    } else if (EndPage(dc) <= 0) {
      AbortDoc(dc);
      result = PrinterError();
    } else if (EndDoc(dc) <= 0) {
      // The spooler could not hand the job on (a printer removed since the search): the
      // page is lost, which the user must hear of.
      result = PrinterError();
    }
  }
  EnableWindow(process.mainWindow, TRUE);
  CloseCancelDialog();
  DeleteDC(dc);
  DeleteObject(clip);
  if (foreground) SetForegroundWindow(foreground);
  return result;
}
