// colour_swatch: a borderless window over the top 512 rows of the screen that shows 262,144
// different colours, so that a capture of it meets every region of the colour tables.
// Column x has red x % 256 and blue 85 * (x / 256); row y has green y / 2. It stays until it
// is closed (WM_CLOSE).
#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;

void Paint(HWND window) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t red = x % 256, green = y / 2, blue = 85 * (x / 256);
      pixels[static_cast<size_t>(y) * kWidth + x] = red << 16 | green << 8 | blue;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, pixels.data(), &info,
                    DIB_RGB_COLORS);
  EndPaint(window, &paint);
}

LRESULT CALLBACK SwatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = SwatchProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "ScvColourSwatch";
  if (!RegisterClassA(&windowClass)) return 1;
  HWND window =
      CreateWindowExA(WS_EX_TOPMOST, "ScvColourSwatch", "colour swatch", WS_POPUP | WS_VISIBLE, 0,
                      0, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
