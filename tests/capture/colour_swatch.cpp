// colour_swatch: a borderless, topmost window of known colours for the captures of the tests.
// It stays until it is closed (WM_CLOSE).
//   colour_swatch                 the top 1024 x 512 pixels of the screen in 262,144 different
//                                 colours, so that a capture meets every region of the colour
//                                 tables: column x has red x % 256 and blue 85 * (x / 256),
//                                 row y has green y / 2.
// The other layouts are not topmost, so that the windows of the program under test open over
// them.
//   colour_swatch blocks X Y W H  a W x H window at (X, Y): a one-pixel black frame around
//                                 8 x 8 blocks, block (i, j) of red 40 + 23 i, green
//                                 30 + 41 j, blue 90 + 17 (i + j) (each modulo 256).
//   colour_swatch bars X Y W H    a blue window with a red bar over its top two rows and a
//                                 yellow block in its middle half: blue is the colour most
//                                 often on its border, red the first.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum class Layout { kSwatch, kBlocks, kBars };

Layout layout = Layout::kSwatch;
int width = 1024;
int height = 512;

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red % 256) << 16 | (green % 256) << 8 | (blue % 256);
}

uint32_t PixelAt(int x, int y) {
  switch (layout) {
    case Layout::kSwatch:
      return Rgb(x % 256, y / 2, 85 * (x / 256));
    case Layout::kBlocks: {
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return 0;
      const uint32_t i = x / 8, j = y / 8;
      return Rgb(40 + 23 * i, 30 + 41 * j, 90 + 17 * (i + j));
    }
    case Layout::kBars:
      if (y < 2) return Rgb(255, 0, 0);
      if (x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4) {
        return Rgb(255, 255, 0);
      }
      return Rgb(0, 0, 255);
  }
  return 0;
}

void Paint(HWND window) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = PixelAt(x, y);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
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
  int left = 0, top = 0;
  if (__argc == 6) {
    if (std::strcmp(__argv[1], "blocks") == 0) {
      layout = Layout::kBlocks;
    } else if (std::strcmp(__argv[1], "bars") == 0) {
      layout = Layout::kBars;
    } else {
      return 2;
    }
    left = std::atoi(__argv[2]);
    top = std::atoi(__argv[3]);
    width = std::atoi(__argv[4]);
    height = std::atoi(__argv[5]);
    if (width < 1 || height < 1) return 2;
  } else if (__argc != 1) {
    return 2;
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = SwatchProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "ScvColourSwatch";
  if (!RegisterClassA(&windowClass)) return 1;
  const DWORD topmost = layout == Layout::kSwatch ? WS_EX_TOPMOST : 0;
  HWND window = CreateWindowExA(topmost | WS_EX_TOOLWINDOW, "ScvColourSwatch", "colour swatch",
                                WS_POPUP | WS_VISIBLE, left, top, width, height, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
