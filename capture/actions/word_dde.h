#pragma once
// Handing a picture file to Microsoft Word through a DDE conversation with its "System" topic:
// a new document when Word has at most one open, then the picture inserted into the active
// one. Runs on a thread of its own, which creates, uses and ends its DDE instance.
#include <windows.h>

#include <cstdint>

// 0 when Word took the commands; 1 when it could not be reached or did not answer a
// transaction within 5000 ms.
uint32_t SendToWord(const char* path);
// The thread's body: `path` is the file's path, which outlives the thread.
DWORD WINAPI SendToWordThread(void* path);
