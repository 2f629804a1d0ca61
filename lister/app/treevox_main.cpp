// Treevox: lists the whole directory tree of an FTP server or a local folder.
#include <winsock2.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "lister/app/main_dialog.h"
#include "lister/app/message_box.h"
#include "lister/app/resource.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The view is a rich-edit control of the first generation.
  HMODULE richEdit = LoadLibraryA("riched32.dll");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WSADATA sockets;
  if (WSAStartup(MAKEWORD(1, 1), &sockets) != 0) {
    ShowMessageBox(nullptr, "Windows sockets 初始化失败。", MB_OK | MB_ICONSTOP);
    return 1;
  }
  // The folder browser of the local listing needs COM on this thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    MainDialog dialog(ProgramSibling(".ini"));
    dialog.RunModal(nullptr, IDD_MAIN);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  WSACleanup();
  if (richEdit) FreeLibrary(richEdit);
  return 0;
}
