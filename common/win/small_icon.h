#pragma once
// The small icon of the screen's dots per inch (the caption's and the notification area's).
#include <windows.h>

// Icon resource `id` of `instance` at the system's small icon size, its image drawn for that
// size rather than the large one shrunk; falls back to the large icon when the system refuses
// the size. Shared: the system keeps it for the process's life, so it is never destroyed.
HICON LoadSmallIcon(HINSTANCE instance, int id);
