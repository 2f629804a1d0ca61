// clipboard_probe: a second program on the clipboard, for the copy tests.
//   clipboard_probe empty        empties the clipboard
//   clipboard_probe dib FILE     writes the clipboard's CF_DIB as a BMP file; exit 1 without one
//   clipboard_probe hold         keeps the clipboard open, after printing "held", until its
//                                standard input ends
//   clipboard_probe watch N      prints "watching" once it listens to the clipboard's changes,
//                                then, for each of the next N changes that leave a CF_DIB on
//                                it, "dib TICKS FREQUENCY": QueryPerformanceCounter's count
//                                when the change was told and the counter's frequency
//   clipboard_probe put W H RUNS copies a W x H 24-bit picture to the clipboard RUNS times the
//                                plainest way, printing per run the milliseconds of each step:
//                                "put open+empty A alloc+copy B set C close D"
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

LONGLONG Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

LONGLONG Frequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

long dibChangesLeft = 0;

LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_CLIPBOARDUPDATE) return DefWindowProcA(window, message, wparam, lparam);
  const LONGLONG told = Ticks();
  if (IsClipboardFormatAvailable(CF_DIB)) {
    std::printf("dib %lld %lld\n", static_cast<long long>(told),
                static_cast<long long>(Frequency()));
    std::fflush(stdout);
    if (--dibChangesLeft == 0) PostQuitMessage(0);
  }
  return 0;
}

int Watch(long changes) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WatchProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ClipboardProbeWatch";
  if (!RegisterClassA(&windowClass)) return 2;
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
  if (!window || !AddClipboardFormatListener(window)) return 2;
  dibChangesLeft = changes;
  std::puts("watching");
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  RemoveClipboardFormatListener(window);
  DestroyWindow(window);
  return 0;
}

double Milliseconds(LONGLONG from, LONGLONG to) {
  return static_cast<double>(to - from) * 1000.0 / static_cast<double>(Frequency());
}

// The copy with nothing of the program around it: what the clipboard itself costs.
int Put(long width, long height, long runs) {
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  for (long run = 0; run < runs; ++run) {
    const LONGLONG start = Ticks();
    if (!Open()) return 2;
    EmptyClipboard();
    const LONGLONG emptied = Ticks();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof header + pixels.size());
    auto* bytes = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
      CloseClipboard();
      return 3;
    }
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, pixels.data(), pixels.size());
    GlobalUnlock(block);
    const LONGLONG copied = Ticks();
    const bool set = SetClipboardData(CF_DIB, block) != nullptr;
    const LONGLONG given = Ticks();
    CloseClipboard();
    const LONGLONG closed = Ticks();
    if (!set) {
      GlobalFree(block);
      return 1;
    }
    std::printf("put open+empty %.2f alloc+copy %.2f set %.2f close %.2f\n",
                Milliseconds(start, emptied), Milliseconds(emptied, copied),
                Milliseconds(copied, given), Milliseconds(given, closed));
  }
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
  if (argc == 3 && std::strcmp(argv[1], "watch") == 0) return Watch(std::atol(argv[2]));
  if (argc == 5 && std::strcmp(argv[1], "put") == 0) {
    return Put(std::atol(argv[2]), std::atol(argv[3]), std::atol(argv[4]));
  }
  std::fputs("usage: clipboard_probe empty | dib FILE | hold | watch N | put W H RUNS\n", stderr);
  return 2;
}
