// resource_count.dll: loaded into a window's thread by resource_probe.exe's hook. On the
// registered message it replies with the number of GDI objects its process holds. Under Wine
// GetGuiResources gives 0, so the objects are counted from Wine's handle table: GetObjectType
// accepts a handle's 16-bit index alone there.
#include <windows.h>

namespace {

DWORD CountGdiObjects() {
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported) return reported;
  DWORD count = 0;
  for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++count;
  }
  return count;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    CountProc(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT message = RegisterWindowMessageA("scv_resource_count");
  if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == message) {
    ReplyMessage(static_cast<LRESULT>(CountGdiObjects()));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
