// resource_holder: a window titled "resource_holder" that, for each WM_APP posted to it, makes
// one pen and one event and keeps them until it ends: known growth for resource_probe's counts.
#include <windows.h>

namespace {

LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA holder_class = {};
  holder_class.lpfnWndProc = HolderProc;
  holder_class.hInstance = instance;
  holder_class.lpszClassName = "resource_holder";
  RegisterClassA(&holder_class);
  CreateWindowA("resource_holder", "resource_holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                100, nullptr, nullptr, instance, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
