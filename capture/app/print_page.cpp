// The Print page (105): the printer list (filled by the printer search its initialisation
// starts), the printer's properties and port, the print size with its zoom, no-clip, the nine
// positions, the orientation and the margins dialog. Printer, size, zoom and orientation act
// at once; no-clip and the position are taken when the page is left.
#include <windows.h>

#include <cstdio>
#include <iterator>

#include "capture/actions/print_printers.h"
#include "capture/app/app_state.h"
#include "capture/app/page_fields.h"
#include "capture/app/pages.h"
#include "capture/app/print_margins.h"
#include "capture/base/resource.h"
#include "capture/rules/print_layout.h"

namespace {

// Characters of the zoom field that count.
constexpr int kZoomFieldChars = 9;

constexpr int kSizeButtons[] = {IDC_PRINT_SCREEN_SIZE, IDC_PRINT_FIT_PAGE, IDC_PRINT_ZOOM};
// PrintPosition 0..8, row by row.
constexpr int kPositionButtons[kPrintPositionCount] = {
    IDC_POSITION_0, IDC_POSITION_1, IDC_POSITION_2, IDC_POSITION_3, IDC_POSITION_4,
    IDC_POSITION_5, IDC_POSITION_6, IDC_POSITION_7, IDC_POSITION_8};

void EnableZoom(HWND page) {
  EnableWindow(GetDlgItem(page, IDC_PRINT_ZOOM_VALUE), process.settings.PrintSize == kPrintZoom);
}

void ShowZoom(HWND page) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(process.settings.PrintZoom));
  SetDlgItemTextA(page, IDC_PRINT_ZOOM_VALUE, text);
}

// Any change of the zoom field: a number below the range becomes 1, above it 1000, and the
// field shows the value taken; a text that is no number leaves the zoom as it was.
void OnZoomChanged(HWND page) {
  char text[kZoomFieldChars + 1] = {};
  GetDlgItemTextA(page, IDC_PRINT_ZOOM_VALUE, text, sizeof text);
  int zoom = 0;
  if (std::sscanf(text, "%d", &zoom) != 1) return;
  if (zoom < kPrintZoomMin || zoom > kPrintZoomMax) {
    process.settings.PrintZoom = zoom < kPrintZoomMin ? kPrintZoomMin : kPrintZoomMax;
    ShowZoom(page);
    return;
  }
  process.settings.PrintZoom = zoom;
}

// The list's selection becomes the chosen printer, remembered by name.
void OnPrinterChosen(HWND page) {
  if (!PrintersReady()) return;
  HWND list = GetDlgItem(page, IDC_PRINTER_LIST);
  LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR) return;
  char name[kPrinterTextBytes] = {};
  if (SendMessageA(list, LB_GETTEXTLEN, item, 0) >= kPrinterTextBytes) return;
  SendMessageA(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(name));
  lstrcpynA(process.settings.PrintPrinterName, name, sizeof process.settings.PrintPrinterName);
  process.settings.printerIndex = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, item, 0));
  if (process.settings.printerIndex != -1) {
    SetDlgItemTextA(page, IDC_PRINTER_PORT, PrinterPort(process.settings.printerIndex));
  }
}

void OnProperties(HWND page) {
  LRESULT item = SendDlgItemMessageA(page, IDC_PRINTER_LIST, LB_GETCURSEL, 0, 0);
  int32_t index = -1;
  if (PrintersReady() && item != LB_ERR) {
    index =
        static_cast<int32_t>(SendDlgItemMessageA(page, IDC_PRINTER_LIST, LB_GETITEMDATA, item, 0));
  }
  ShowPrinterProperties(page, index);
}

void OnInit(HWND page) {
  PlacePage(page);
  SetDlgItemTextA(page, IDC_PRINTER_SEARCHING, "正在寻找打印机. 请等待...");
  StartPrinterSearch(page, IDC_PRINTER_LIST, IDC_PRINTER_SEARCHING, IDC_PRINTER_PORT);
}

void OnLoad(HWND page) {
  SetNewButtonCaption("打印(&P)");
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSizeButtons)); ++i) {
    CheckControl(page, kSizeButtons[i], process.settings.PrintSize == i);
  }
  ShowZoom(page);
  EnableZoom(page);
  CheckControl(page, IDC_PRINT_NO_CLIP, process.settings.PrintNoClip == 1);
  for (int32_t i = 0; i < kPrintPositionCount; ++i) {
    CheckControl(page, kPositionButtons[i], process.settings.PrintPosition == i);
  }
  CheckControl(page, IDC_PORTRAIT, process.settings.PrintLandscape == 0);
  CheckControl(page, IDC_LANDSCAPE, process.settings.PrintLandscape == 1);
}

void OnCommit(HWND page) {
  app.pageInvalid = false;
  process.settings.PrintNoClip = ControlChecked(page, IDC_PRINT_NO_CLIP);
  process.settings.PrintPosition = 0;
  for (int32_t i = 0; i < kPrintPositionCount; ++i) {
    if (ControlChecked(page, kPositionButtons[i])) process.settings.PrintPosition = i;
  }
}

void OnCommand(HWND page, int id, int code) {
  if (id == IDC_PRINTER_LIST) {
    OnPrinterChosen(page);
    return;
  }
  if (id == IDC_PRINT_ZOOM_VALUE) {
    if (code == EN_CHANGE) OnZoomChanged(page);
    return;
  }
  if (code != BN_CLICKED) return;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSizeButtons)); ++i) {
    if (id == kSizeButtons[i] && ControlChecked(page, id)) {
      process.settings.PrintSize = i;
      EnableZoom(page);
    }
  }
  if (id == IDC_PORTRAIT || id == IDC_LANDSCAPE) {
    process.settings.PrintLandscape = ControlChecked(page, IDC_LANDSCAPE);
  } else if (id == IDC_PRINTER_PROPERTIES) {
    OnProperties(page);
  } else if (id == IDC_PRINT_MARGINS) {
    RunMarginsDialog(page);
  }
}

}  // namespace

INT_PTR CALLBACK PrintPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageSteps steps = {OnInit, OnLoad, OnCommit, OnCommand, nullptr};
  return RunPageStep(steps, page, message, wParam, lParam);
}
