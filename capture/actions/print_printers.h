#pragma once
// The printers Scrivel can print on: the list built once per run by a worker thread started
// with the Print tab, the port text of each, and each printer's device settings, taken from
// its driver on first use and kept until exit. The table is sized by the printers found, so
// every printer the system reports is listed and has room for its settings.
#include <windows.h>

#include <cstdint>

// Bytes of a printer's name and port text, with the terminating zero.
constexpr int32_t kPrinterTextBytes = 260;

// Starts the search on its own thread (directly when no thread can be had). It fills the
// list box `listId` of `page`, chooses the default printer or, when it is present, the one
// named by PrintPrinterName, then hides `coverId` and shows the chosen printer's port in
// `portId`.
void StartPrinterSearch(HWND page, int listId, int coverId, int portId);
// True once the search has ended; until then no printer is chosen.
bool PrintersReady();
int32_t PrinterCount();
// Name and port text of printer `index`; "" for an index outside the list.
const char* PrinterName(int32_t index);
const char* PrinterPort(int32_t index);
// Makes sure printer `index` has its device settings and that they carry PrintLandscape's
// orientation; null when the printer cannot be opened (its driver's defaults then apply).
DEVMODEA* PreparePrinterMode(int32_t index);
// The driver's properties dialog for printer `index`, owned by `owner`; message 14 when the
// printer cannot be reached.
void ShowPrinterProperties(HWND owner, int32_t index);
// Waits for the search to end and frees the list and every device-settings block.
void ReleasePrinters();
