// word_server: a DDE server standing in for Word in the edit/send tests, with service
// "WINWORD" and topic "System".
//   word_server LOG N        answers the request of "Topics" with "System" and N documents
//                            ("System\tDocument1\t..."), or with no data when N is "none"
//   word_server LOG block    takes the connection, then answers no transaction
// Every event goes to LOG as one line: "connect", "request ITEM", "execute BYTES TEXT" (BYTES
// the size of the data, its terminating zero included), "disconnect"; the picture an
// InsertPicture command names is copied to LOG.picture ("picture copied"). It prints "ready" once
// the service is registered and ends when its standard input ends.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD instance = 0;
HSZ service = nullptr;
HSZ topic = nullptr;
HSZ topicsItem = nullptr;
FILE* logFile = nullptr;
std::string logPath;
std::string topics;
bool answerNone = false;
bool block = false;
DWORD mainThread = 0;

void Record(const std::string& line) {
  std::fputs((line + "\n").c_str(), logFile);
  std::fflush(logFile);
}

std::string Text(HSZ handle) {
  char text[256] = {};
  DdeQueryStringA(instance, handle, text, sizeof text, CP_WINANSI);
  return text;
}

HDDEDATA Request(HSZ item, UINT format) {
  Record("request " + Text(item));
  if (answerNone || format != CF_TEXT || DdeCmpStringHandles(item, topicsItem) != 0) {
    return nullptr;
  }
  return DdeCreateDataHandle(instance, reinterpret_cast<BYTE*>(topics.data()),
                             static_cast<DWORD>(topics.size() + 1), 0, item, CF_TEXT, 0);
}

// The picture of an InsertPicture command is copied to LOG.picture while it is there.
void KeepPicture(const std::string& command) {
  static const std::string kInsert = "[InsertPicture (\"";
  if (command.compare(0, kInsert.size(), kInsert) != 0) return;
  size_t end = command.find('"', kInsert.size());
  if (end == std::string::npos) return;
  std::string path = command.substr(kInsert.size(), end - kInsert.size());
  bool copied = CopyFileA(path.c_str(), (logPath + ".picture").c_str(), FALSE);
  Record(copied ? "picture copied" : "picture missing");
}

HDDEDATA Execute(HDDEDATA data) {
  DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::vector<char> bytes(size + 1, '\0');
  DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), size, 0);
  Record("execute " + std::to_string(size) + " " + bytes.data());
  KeepPicture(bytes.data());
  return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ first, HSZ second, HDDEDATA data,
                           ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      Record("connect");
      return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(first, topic) == 0 &&
                                        DdeCmpStringHandles(second, service) == 0);
    case XTYP_DISCONNECT:
      Record("disconnect");
      return nullptr;
    case XTYP_REQUEST:
    case XTYP_EXECUTE:
      if (block) {
        // The conversation's transactions queue up unanswered while the server's windows
        // keep answering the desktop.
        Record(type == XTYP_REQUEST ? "held request" : "held execute");
        return CBR_BLOCK;
      }
      return type == XTYP_REQUEST ? Request(second, format) : Execute(data);
    default:
      return nullptr;
  }
}

DWORD WINAPI WatchInput(void*) {
  while (std::getchar() != EOF) {
  }
  PostThreadMessageA(mainThread, WM_QUIT, 0, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: word_server LOG N|none|block\n", stderr);
    return 2;
  }
  logPath = argv[1];
  logFile = std::fopen(argv[1], "w");
  if (!logFile) return 2;
  block = std::strcmp(argv[2], "block") == 0;
  answerNone = std::strcmp(argv[2], "none") == 0;
  topics = "System";
  if (!block && !answerNone) {
    for (int i = 1; i <= std::atoi(argv[2]); ++i) topics += "\tDocument" + std::to_string(i);
  }
  mainThread = GetCurrentThreadId();
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
  if (DdeInitializeA(&instance, Callback,
                     APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS |
                         CBF_SKIP_CONNECT_CONFIRMS,
                     0) != DMLERR_NO_ERROR) {
    return 1;
  }
  service = DdeCreateStringHandleA(instance, "WINWORD", CP_WINANSI);
  topic = DdeCreateStringHandleA(instance, "System", CP_WINANSI);
  topicsItem = DdeCreateStringHandleA(instance, "Topics", CP_WINANSI);
  if (!DdeNameService(instance, service, nullptr, DNS_REGISTER)) return 1;
  CreateThread(nullptr, 0, WatchInput, nullptr, 0, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
  DdeUninitialize(instance);
  std::fclose(logFile);
  return 0;
}
