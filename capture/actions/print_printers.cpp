/*
 * Finds the installed printers on a thread of its own and keeps, per printer, its name, a port
 * text and a device mode that is fetched on first use. StartPrinterSearch records the dialog page
 * and its control ids, then the search fills that page's list box, picks a printer, hides the
 * cover control and shows the chosen printer's port. The GUI thread reads the shared table only
 * through accessors that answer empty, zero or null until `ready` is set. ReleasePrinters waits
 * for the search and then frees the table and every cached mode.
 */
#include "capture/actions/print_printers.h"

#include <winspool.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"

namespace {

// How long the end of the program waits for a search still running: a spooler that does not
// answer must not keep the program from ending (its memory is then left to the system).
constexpr DWORD kSearchWaitAtExitMs = 10000;

// The page the search fills: the printer list box, a cover control hidden once the search ends,
// and the port text.
struct PrinterSearch {
  HWND page;
  int listId, coverId, portId;
};

// Written by the search thread before `ready` is set, read by the GUI thread after.
char (*printerNames)[kPrinterTextBytes] = nullptr;
char (*printerPorts)[kPrinterTextBytes] = nullptr;
// One slot per printer, null until PreparePrinterMode fetches that printer's mode; the modes
// belong to the table and ReleasePrinters frees them.
DEVMODEA** printerDevModes = nullptr;
int32_t printerCount = 0;
std::atomic<bool> ready{false};
HANDLE searchThread = nullptr;
PrinterSearch search{};

// Truncates to kPrinterTextBytes less one character and always terminates; a null source gives an
// empty text.
void CopyText(char* to, const char* from) {
  lstrcpynA(to, from ? from : "", kPrinterTextBytes);
}

// The system's default printer: the "device" key of the profile's "windows" section, up to
// its first comma.
void DefaultPrinterName(char* name, DWORD size) {
  // A profile entry such as "Office,winspool,Ne00:" becomes "Office"; the ",,," fallback is cut
  // down to an empty name.
  GetProfileStringA("windows", "device", ",,,", name, size);
  if (char* comma = std::strchr(name, ',')) *comma = '\0';
}

bool IsNtPlatform() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // When the version cannot be read, the NT layout is assumed.
  if (!GetVersionExA(&version)) return true;
#pragma GCC diagnostic pop
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The enumeration of `level` in a buffer of its own (freed by the caller), or null.
BYTE* EnumeratePrinters(DWORD level, DWORD* count) {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  *count = 0;
  // The call without a buffer only reports the byte count in `needed`; zero means no printers or a
  // failed call.
  EnumPrintersA(flags, nullptr, level, nullptr, 0, &needed, count);
  if (needed == 0) return nullptr;
  auto* buffer = static_cast<BYTE*>(std::calloc(1, needed));
  if (!buffer) return nullptr;
  if (!EnumPrintersA(flags, nullptr, level, buffer, needed, &needed, count)) {
    std::free(buffer);
    *count = 0;
    return nullptr;
  }
  return buffer;
}

void FreeTable() {
  std::free(printerNames);
  std::free(printerPorts);
  std::free(printerDevModes);
  printerNames = nullptr;
  printerPorts = nullptr;
  printerDevModes = nullptr;
}

bool AllocateTable(DWORD count) {
  // No printers succeeds without allocating, and the loops over zero rows touch no table; a
  // partial failure frees all three arrays.
  if (count == 0) return true;
  printerNames = static_cast<char(*)[kPrinterTextBytes]>(std::calloc(count, kPrinterTextBytes));
  printerPorts = static_cast<char(*)[kPrinterTextBytes]>(std::calloc(count, kPrinterTextBytes));
  printerDevModes = static_cast<DEVMODEA**>(std::calloc(count, sizeof(DEVMODEA*)));
  if (printerNames && printerPorts && printerDevModes) return true;
  FreeTable();
  return false;
}

void FindPrinters() {
  const PrinterSearch& s = search;
  char defaultName[256] = {};
  DefaultPrinterName(defaultName, sizeof defaultName);
  const bool nt = IsNtPlatform();
  DWORD count = 0;
  // Level 4 gives the name and server, level 5 the name and port. On NT the port column holds the
  // server, or a fixed placeholder for local printers.
  BYTE* buffer = EnumeratePrinters(nt ? 4 : 5, &count);
  int32_t chosen = -1;
  if (buffer && AllocateTable(count)) {
    for (DWORD i = 0; i < count; ++i) {
      if (nt) {
        const auto& info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer)[i];
        CopyText(printerNames[i], info.pPrinterName);
        CopyText(printerPorts[i],
                 info.pServerName && info.pServerName[0] ? info.pServerName : "(未知)");
      } else {
        const auto& info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer)[i];
        CopyText(printerNames[i], info.pPrinterName);
        CopyText(printerPorts[i], info.pPortName);
      }
      LRESULT item = SendDlgItemMessageA(s.page, s.listId, LB_ADDSTRING, 0,
                                         reinterpret_cast<LPARAM>(printerNames[i]));
      // The table row is stored as item data, so the selection is found again by row rather than
      // by list position.
      if (item >= 0) SendDlgItemMessageA(s.page, s.listId, LB_SETITEMDATA, item, i);
      // A later match overwrites an earlier one; the remembered printer then overrides any of
      // them.
      if (lstrcmpiA(printerNames[i], defaultName) == 0) chosen = static_cast<int32_t>(i);
    }
    // Set only when the table was built, so a failed enumeration leaves no printers and `chosen`
    // at -1.
    printerCount = static_cast<int32_t>(count);
    // The remembered printer wins over the default.
    for (int32_t i = 0; i < printerCount; ++i) {
      if (lstrcmpiA(printerNames[i], process.settings.PrintPrinterName) == 0) chosen = i;
    }
  }
  std::free(buffer);
  if (chosen != -1) {
    LRESULT items = SendDlgItemMessageA(s.page, s.listId, LB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < items; ++item) {
      if (SendDlgItemMessageA(s.page, s.listId, LB_GETITEMDATA, item, 0) == chosen) {
        SendDlgItemMessageA(s.page, s.listId, LB_SETCURSEL, item, 0);
        break;
      }
    }
  }
  process.settings.printerIndex = chosen;
  // Set last, after the table, the count and printerIndex are written, so a reader that sees it
  // finds them complete.
  ready = true;
  ShowWindow(GetDlgItem(s.page, s.coverId), SW_HIDE);
  SetDlgItemTextA(s.page, s.portId, chosen != -1 ? printerPorts[chosen] : "");
}

DWORD WINAPI SearchThread(LPVOID) {
  FindPrinters();
  return 0;
}

// Guards every table access: false before the search ends or for an index outside 0 to
// printerCount - 1.
bool InList(int32_t index) {
  return ready && index >= 0 && index < printerCount;
}

void SetOrientation(DEVMODEA* mode) {
  mode->dmOrientation = static_cast<short>(
      process.settings.PrintLandscape == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  mode->dmFields |= DM_ORIENTATION;
}

}  // namespace

void StartPrinterSearch(HWND page, int listId, int coverId, int portId) {
  search = {page, listId, coverId, portId};
  // Stays -1 until the search picks a printer, so printing meanwhile reports that there is no
  // printer.
  process.settings.printerIndex = -1;
  searchThread = CreateThread(nullptr, 0, SearchThread, nullptr, 0, nullptr);
  // Without a thread, the search runs here and blocks the caller until it ends.
  if (!searchThread) FindPrinters();
}

bool PrintersReady() {
  return ready;
}

int32_t PrinterCount() {
  return ready ? printerCount : 0;
}

const char* PrinterName(int32_t index) {
  return InList(index) ? printerNames[index] : "";
}

const char* PrinterPort(int32_t index) {
  return InList(index) ? printerPorts[index] : "";
}

DEVMODEA* PreparePrinterMode(int32_t index) {
  if (!InList(index)) return nullptr;
  if (DEVMODEA* mode = printerDevModes[index]) {
    // A cached mode gets its orientation again on each call, so a changed landscape setting takes
    // effect.
    SetOrientation(mode);
    return mode;
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterA(printerNames[index], &printer, &access)) return nullptr;
  // The first call asks for the mode's size; the second fills the buffer. On any failure nothing
  // is cached and null is returned.
  LONG size =
      DocumentPropertiesA(process.mainWindow, printer, printerNames[index], nullptr, nullptr, 0);
  if (size > 0) {
    auto* mode = static_cast<DEVMODEA*>(std::calloc(1, static_cast<size_t>(size)));
    if (mode && DocumentPropertiesA(process.mainWindow, printer, printerNames[index], mode, nullptr,
                                    DM_OUT_BUFFER) >= 0) {
      SetOrientation(mode);
      printerDevModes[index] = mode;
    } else {
      std::free(mode);
    }
  }
  ClosePrinter(printer);
  return printerDevModes[index];
}

void ShowPrinterProperties(HWND owner, int32_t index) {
  DEVMODEA* mode = PreparePrinterMode(index);
  HANDLE printer = nullptr;
  if (!mode || !OpenPrinterA(printerNames[index], &printer, nullptr)) {
    ShowMessage(IDS_PRINTER_UNREACHABLE, MB_OK | MB_ICONERROR);
    return;
  }
  // Input and output share the cached mode, so the user's choices carry into later prints of this
  // printer.
  DocumentPropertiesA(owner, printer, printerNames[index], mode, mode,
                      DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  ClosePrinter(printer);
}

void ReleasePrinters() {
  if (searchThread) {
    // On timeout nothing is freed, because the search may still be writing the table.
    if (WaitForSingleObject(searchThread, kSearchWaitAtExitMs) != WAIT_OBJECT_0) return;
    CloseHandle(searchThread);
    searchThread = nullptr;
  }
  // Slots never fetched are null, which free accepts.
  for (int32_t i = 0; i < printerCount; ++i) std::free(printerDevModes[i]);
  FreeTable();
  printerCount = 0;
  ready = false;
}
