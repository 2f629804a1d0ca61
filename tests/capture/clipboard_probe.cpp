// clipboard_probe: a second program on the clipboard, for the copy tests.
//   clipboard_probe empty        empties the clipboard
//   clipboard_probe dib FILE     writes the clipboard's CF_DIB as a BMP file; exit 1 without one
//   clipboard_probe hold         keeps the clipboard open, after printing "held", until its
//                                standard input ends
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Opens the clipboard, trying again while another program has it open for a moment.
bool Open() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(20);
  }
  return false;
}

void PutLittle(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

int WriteDib(const char* path) {
  if (!Open()) return 2;
  int result = 1;
  HANDLE block = GetClipboardData(CF_DIB);
  const auto* bytes = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes) {
    const SIZE_T size = GlobalSize(block);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    const uint32_t colours =
        header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount)
                                : 0;
    uint8_t fileHeader[14] = {'B', 'M'};
    PutLittle(fileHeader + 2, static_cast<uint32_t>(14 + size));
    PutLittle(fileHeader + 10, 14 + header->biSize + 4 * colours);
    if (FILE* out = std::fopen(path, "wb")) {
      bool written = std::fwrite(fileHeader, 1, sizeof fileHeader, out) == sizeof fileHeader &&
                     std::fwrite(bytes, 1, size, out) == size;
      result = std::fclose(out) == 0 && written ? 0 : 3;
    } else {
      result = 3;
    }
    GlobalUnlock(block);
  }
  CloseClipboard();
  return result;
}

int Hold() {
  if (!Open()) return 2;
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseClipboard();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "empty") == 0) {
    if (!Open()) return 2;
    bool emptied = EmptyClipboard();
    CloseClipboard();
    return emptied ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "dib") == 0) return WriteDib(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "hold") == 0) return Hold();
  std::fputs("usage: clipboard_probe empty | dib FILE | hold\n", stderr);
  return 2;
}
