// resource_probe HWND: prints "GDI_OBJECTS HANDLES" of the process owning the window. The GDI
// objects are counted inside that process by resource_count.dll (beside the probe), hooked
// into the window's thread for one message; the kernel handles are the process's entries in
// the system's handle list, since GetProcessHandleCount gives 0 under Wine.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// SystemExtendedHandleInformation of NtQuerySystemInformation, as documented publicly.
constexpr ULONG kExtendedHandleInformation = 64;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct HandleEntry {
  PVOID object;
  ULONG_PTR process_id;
  ULONG_PTR handle;
  ULONG granted_access;
  USHORT back_trace_index;
  USHORT type_index;
  ULONG attributes;
  ULONG reserved;
};

struct HandleList {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

using QueryProc = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// The process's kernel handles, or -1 when the list cannot be had.
long CountHandles(DWORD process_id) {
  auto query = reinterpret_cast<QueryProc>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<char> buffer(1 << 16);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kExtendedHandleInformation, buffer.data(),
                         static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return -1;
  const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
  long count = 0;
  for (ULONG_PTR i = 0; i < list->count; ++i) {
    if (list->entries[i].process_id == process_id) ++count;
  }
  return count;
}

// The window's process's GDI objects, or -1 when the hook could not be set or not answer.
long CountGdiObjects(HWND window, DWORD thread_id) {
  HMODULE dll = LoadLibraryA("resource_count.dll");
  auto proc =
      dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "CountProc")))
          : nullptr;
  HHOOK hook = proc ? SetWindowsHookExA(WH_CALLWNDPROC, proc, dll, thread_id) : nullptr;
  if (!hook) return -1;
  DWORD_PTR count = 0;
  const bool answered = SendMessageTimeoutA(window, RegisterWindowMessageA("scv_resource_count"), 0,
                                            0, SMTO_ABORTIFHUNG, 30000, &count) != 0;
  UnhookWindowsHookEx(hook);
  return answered && count ? static_cast<long>(count) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resource_probe HWND\n");
    return 2;
  }
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[1], nullptr, 16)));
  DWORD process_id = 0;
  const DWORD thread_id = IsWindow(window) ? GetWindowThreadProcessId(window, &process_id) : 0;
  if (!thread_id) {
    std::fprintf(stderr, "resource_probe: %s is not a window\n", argv[1]);
    return 1;
  }
  const long gdi = CountGdiObjects(window, thread_id);
  const long handles = CountHandles(process_id);
  if (gdi < 0 || handles < 0) {
    std::fprintf(stderr, "resource_probe: no count (GDI objects %ld, handles %ld)\n", gdi, handles);
    return 1;
  }
  std::printf("%ld %ld\n", gdi, handles);
  return 0;
}
