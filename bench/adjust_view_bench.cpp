// The Adjust dialog's view: the time of one mouse move while a crop line is dragged, against
// the time of one full repaint of the view, over a 1920 x 1080 true-colour working picture at
// zoom 1 in a view as large as the screen. The picture is the screenshot-like bench picture
// put into a raw capture and converted by ConvertCapture as a grab's would be. A move must not
// repaint the picture: target move / repaint < 0.1.
// usage: adjust_view_bench [MOVES]   (a Windows program: run it in a desktop of at least
// 1920 x 1080, as bench/adjust_bench.py does)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/screenshot_picture.h"
#include "capture/actions/adjust_view.h"
#include "imaging/convert_capture.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int kRepaints = 25;
constexpr int32_t kZoomOne = 2;  // zoom step of factor 1

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The bench picture as the raw capture of a grab: 32-bit rows, bottom-up.
bool FillRawCapture(RawCapture* raw) {
  ImageDesc picture = {};
  if (makeScreenshotPicture(&picture, kWidth, kHeight) != 0) return false;
  if (AllocRawCapture(raw, kWidth, kHeight) != 0) return false;
  for (int32_t row = 0; row < kHeight; ++row) {
    const uint8_t* from = picture.bits + static_cast<size_t>(row) * picture.rowBytes;
    uint8_t* to = raw->pixels + static_cast<size_t>(row) * kWidth * 4;
    for (int32_t x = 0; x < kWidth; ++x) std::memcpy(to + x * 4, from + x * 3, 3);
  }
  freeImage(&picture);
  return true;
}

LPARAM At(int32_t x, int32_t y) {
  return MAKELPARAM(x, y);
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  RawCapture raw = {};
  CaptureDib dib = {};
  if (!FillRawCapture(&raw) || ConvertCapture(&raw, &dib, 0, 0, kWidth, kHeight, 6) != 0) {
    std::fprintf(stderr, "adjust_view_bench: no memory for the picture\n");
    return 1;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterDisplayClass(instance)) return 1;
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = DefWindowProcA;
  frameClass.hInstance = instance;
  frameClass.lpszClassName = "ScvAdjustBenchFrame";
  RegisterClassA(&frameClass);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  HWND frame = CreateWindowExA(WS_EX_TOPMOST, "ScvAdjustBenchFrame", "adjust view bench",
                               WS_POPUP | WS_VISIBLE, 0, 0, screenWidth, screenHeight, nullptr,
                               nullptr, instance, nullptr);
  AdjustView view;
  view.picture = &dib;
  view.crop = {0, 0, kWidth, kHeight};
  const RECT place = {0, 0, screenWidth, screenHeight};
  if (!frame || !CreateDisplayWindow(frame, place, 1, &view)) return 1;
  ApplyZoom(&view, kZoomOne);
  // A crop whose lines are all in the view: the left one is dragged right across it.
  view.crop = {100, 100, std::min(kWidth, view.viewWidth) - 100,
               std::min(kHeight, view.viewHeight) - 100};
  ApplyZoom(&view, kZoomOne);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

  std::vector<double> repaints;
  for (int i = 0; i < kRepaints; ++i) {
    const double start = Now();
    InvalidateRect(view.window, nullptr, FALSE);
    UpdateWindow(view.window);
    GdiFlush();
    repaints.push_back(Now() - start);
  }
  const CropLines lines =
      LinesOf({view.zoom, view.scrollX, view.scrollY, view.offsetX, view.offsetY}, view.crop);
  const int32_t y = (lines.top + lines.bottom) / 2;
  SendMessageA(view.window, WM_LBUTTONDOWN, MK_LBUTTON, At(lines.left, y));
  std::vector<double> steps;
  const int32_t span = lines.right - lines.left - 20;
  for (int i = 1; i <= moves; ++i) {
    const int32_t x = lines.left + static_cast<int32_t>(static_cast<int64_t>(span) * i / moves);
    const double start = Now();
    SendMessageA(view.window, WM_MOUSEMOVE, MK_LBUTTON, At(x, y));
    GdiFlush();
    steps.push_back(Now() - start);
  }
  SendMessageA(view.window, WM_LBUTTONUP, 0, At(lines.right - 20, y));
  const double repaint = Median(repaints);
  const double move = Median(steps);
  std::printf("picture %d x %d, true colour, zoom 1, view %d x %d\n", kWidth, kHeight,
              view.viewWidth + 4, view.viewHeight + 4);
  std::printf("full repaint of the view: %.3f ms (median of %d)\n", repaint * 1e3, kRepaints);
  std::printf("one mouse move dragging the left crop line: %.3f ms (median of %d)\n", move * 1e3,
              moves);
  std::printf("move / repaint: %.4f (target < 0.1)\n", move / repaint);
  std::printf("crop after the drag: %d .. %d\n", view.crop.left, view.crop.right);
  DestroyWindow(frame);
  FreeCaptureDib(&dib);
  FreeRawCapture(&raw);
  return 0;
}
