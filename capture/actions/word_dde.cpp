// The DDE client side of the conversation with Word: service "WINWORD", topic "System"; the
// request of item "Topics" as CF_TEXT tells how many documents are open ("System\tDoc1\t..."),
// then the executes "[FileNew]" (when at most one is) and "[InsertPicture ("path",1)]", each
// text sent with its terminating zero. What Word makes of a command is its own: a refused
// command is not a failure, but a transaction Word leaves unanswered for 5000 ms is, and ends
// the conversation.
#include "capture/actions/word_dde.h"

#include <ddeml.h>

#include <string>

#include "capture/rules/send_rules.h"

namespace {

constexpr DWORD kTransactionMs = 5000;

HDDEDATA CALLBACK AnswerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

bool TimedOut(DWORD instance) {
  UINT error = DdeGetLastError(instance);
  return error == DMLERR_DATAACKTIMEOUT || error == DMLERR_EXECACKTIMEOUT;
}

// False only when Word did not answer in time.
bool Execute(DWORD instance, HCONV conversation, const std::string& command) {
  auto* bytes = reinterpret_cast<BYTE*>(const_cast<char*>(command.c_str()));
  if (DdeClientTransaction(bytes, static_cast<DWORD>(command.size() + 1), conversation, nullptr, 0,
                           XTYP_EXECUTE, kTransactionMs, nullptr)) {
    return true;
  }
  return !TimedOut(instance);
}

uint32_t Converse(DWORD instance, HCONV conversation, const char* path) {
  HSZ item = DdeCreateStringHandleA(instance, kWordTopicsItem, CP_WINANSI);
  HDDEDATA topics = DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_REQUEST,
                                         kTransactionMs, nullptr);
  DdeFreeStringHandle(instance, item);
  bool fileNew = true;
  if (topics) {
    DWORD size = 0;
    if (const BYTE* bytes = DdeAccessData(topics, &size)) {
      fileNew = WordNeedsNewDocument(reinterpret_cast<const char*>(bytes), size);
      DdeUnaccessData(topics);
    }
    DdeFreeDataHandle(topics);
  } else if (TimedOut(instance)) {
    return 1;
  }
  if (fileNew && !Execute(instance, conversation, kFileNewCommand)) return 1;
  return Execute(instance, conversation, InsertPictureCommand(path)) ? 0 : 1;
}

}  // namespace

uint32_t SendToWord(const char* path) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, AnswerNothing, 0, 0) != DMLERR_NO_ERROR) return 1;
  HSZ service = DdeCreateStringHandleA(instance, kWordService, CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, kWordTopic, CP_WINANSI);
  HCONV conversation = DdeConnect(instance, service, topic, nullptr);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  uint32_t result = 1;
  if (conversation) {
    result = Converse(instance, conversation, path);
    DdeDisconnect(conversation);
  }
  DdeUninitialize(instance);
  return result;
}

DWORD WINAPI SendToWordThread(void* path) {
  return SendToWord(static_cast<const char*>(path));
}
