#pragma once
// The send targets: the entries of the user's Send To folder with the image editor and Word,
// built once at start (which also starts OLE) and released at exit; the simulated drag and
// drop of a file onto a Send To entry; and the owner-drawn pop-up menu that asks for a target.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>

#include "capture/rules/send_rules.h"

void BuildSendTargets();
void ReleaseSendTargets();
const SendTargetList& SendTargets();
// The system's small-icon list, which holds the icons of the Send To entries; null when
// there is no Send To folder.
HIMAGELIST SendToIcons();

// Drops the file at `path` onto the Send To entry named `name` (without case), as if it had
// been dragged there. 0 done; 1 no such Send To entry, or the entry refused the drop; 2 the
// file's data object could not be had; 3 the entry's drop target could not be had.
int32_t DropOnTarget(HWND owner, const char* path, const char* name);

// Opens the target menu at the mouse pointer; the index of the chosen entry, or -1 when the
// menu was dismissed.
int ChooseSendTarget(HWND owner);
// The menu's owner-drawn items, for WM_MEASUREITEM and WM_DRAWITEM of its owner; false for
// any other item.
bool MeasureSendTargetItem(HWND owner, MEASUREITEMSTRUCT* item);
bool DrawSendTargetItem(const DRAWITEMSTRUCT* item);
