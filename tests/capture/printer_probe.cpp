// printer_probe: what Wine's spooler tells a program about the printers, for the print tests.
//   printer_probe list                 prints each printer's name, one a line
//   printer_probe caps NAME [landscape]
//       prints "dpiX dpiY offsetX offsetY pageWidth pageHeight" of the printer's device
//       context in portrait (or landscape); exit 1 when no device context can be had
#include <windows.h>

#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int List() {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                &count);
  if (needed == 0) return 0;
  auto* buffer = static_cast<BYTE*>(std::calloc(1, needed));
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer, needed,
                     &needed, &count)) {
    return 1;
  }
  for (DWORD i = 0; i < count; ++i) {
    std::printf("%s\n", reinterpret_cast<PRINTER_INFO_4A*>(buffer)[i].pPrinterName);
  }
  std::free(buffer);
  return 0;
}

int Caps(char* name, bool landscape) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name, &printer, nullptr)) return 1;
  LONG size = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
  auto* mode = static_cast<DEVMODEA*>(std::calloc(1, size > 0 ? size : sizeof(DEVMODEA)));
  if (size <= 0 || DocumentPropertiesA(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER) < 0) {
    return 1;
  }
  ClosePrinter(printer);
  mode->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode->dmFields |= DM_ORIENTATION;
  HDC dc = CreateDCA("WINSPOOL", name, nullptr, mode);
  if (!dc) return 1;
  std::printf("%d %d %d %d %d %d\n", GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
              GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY),
              GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT));
  DeleteDC(dc);
  std::free(mode);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) return List();
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "caps") == 0) {
    return Caps(argv[2], argc == 4 && std::strcmp(argv[3], "landscape") == 0);
  }
  std::fprintf(stderr, "usage: printer_probe list | caps NAME [landscape]\n");
  return 2;
}
