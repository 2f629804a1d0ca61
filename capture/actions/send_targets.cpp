// The list of send targets and the drop onto a Send To entry. The Send To folder's entries
// are enumerated once at start, in the shell's order, until 32 are taken; each keeps its item
// id (relative to the folder) until exit, when the shell's allocator frees it.
#include "capture/actions/send_targets.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <string>

namespace {

// Process-wide shell objects. The allocator frees every item id, and the desktop folder parses
// paths and binds the Send To folder. smallIcons keeps the last system image list handed back
// while the entries' icons were looked up.
struct ShellState {
  IMalloc* allocator = nullptr;
  IShellFolder* desktop = nullptr;
  LPITEMIDLIST sendToFolder = nullptr;
  HIMAGELIST smallIcons = nullptr;
  SendTargetList targets;
};

ShellState shell;

// The shell's display name of an item, in the ANSI code page; empty when it cannot be had.
std::string DisplayName(IShellFolder* folder, LPCITEMIDLIST item) {
  STRRET returned{};
  if (FAILED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &returned))) return "";
  wchar_t wide[MAX_PATH] = {};
  if (FAILED(StrRetToBufW(&returned, item, wide, MAX_PATH))) return "";
  char ansi[2 * MAX_PATH] = {};
  if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr)) return "";
  return ansi;
}

// SHGetFileInfo with SHGFI_PIDL wants an absolute id, so the entry's relative id is first joined
// to the Send To folder's. The icon index is 0 when the join fails.
int32_t SmallIconOf(LPCITEMIDLIST item) {
  LPITEMIDLIST full = ILCombine(shell.sendToFolder, item);
  if (!full) return 0;
  SHFILEINFOA info{};
  auto icons = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoA(reinterpret_cast<LPCSTR>(full), 0, &info, sizeof info,
                     SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  // The handle is the system's small-icon list, so the menu and the edit button can draw any entry
  // by its index.
  if (icons) shell.smallIcons = icons;
  ILFree(full);
  return info.iIcon;
}

// Each call binds a new folder object, which the caller must release.
IShellFolder* BindSendToFolder() {
  IShellFolder* folder = nullptr;
  if (FAILED(shell.desktop->BindToObject(shell.sendToFolder, nullptr, IID_IShellFolder,
                                         reinterpret_cast<void**>(&folder)))) {
    return nullptr;
  }
  return folder;
}

void AddSendToEntries() {
  IShellFolder* folder = BindSendToFolder();
  if (!folder) return;
  IEnumIDList* items = nullptr;
  if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK && items) {
    LPITEMIDLIST item = nullptr;
    size_t taken = 0;
    // An entry the list accepts keeps its item id until ReleaseSendTargets. An unnamed or rejected
    // entry's id is freed here, so every id enumerated is owned by exactly one side.
    while (taken < kSendToEntriesMax && items->Next(1, &item, nullptr) == S_OK) {
      std::string name = DisplayName(folder, item);
      if (!name.empty() && shell.targets.AddSendToEntry(name, item, SmallIconOf(item))) {
        ++taken;
      } else {
        shell.allocator->Free(item);
      }
    }
    items->Release();
  }
  folder->Release();
}

// The shell's data object of the file at `path`, or null.
IDataObject* FileDataObject(HWND owner, const char* path) {
  wchar_t wide[MAX_PATH] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return nullptr;
  LPITEMIDLIST file = nullptr;
  if (FAILED(shell.desktop->ParseDisplayName(owner, nullptr, wide, nullptr, &file, nullptr))) {
    return nullptr;
  }
  IShellFolder* parent = nullptr;
  LPCITEMIDLIST last = nullptr;
  IDataObject* data = nullptr;
  // GetUIObjectOf needs the parent folder and the id relative to it. `last` points into `file`,
  // which is why `file` is freed only after the data object is made.
  if (SUCCEEDED(SHBindToParent(file, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last))) {
    if (FAILED(parent->GetUIObjectOf(owner, 1, &last, IID_IDataObject, nullptr,
                                     reinterpret_cast<void**>(&data)))) {
      data = nullptr;
    }
    parent->Release();
  }
  shell.allocator->Free(file);
  return data;
}

// Enters and drops as a left-button drag onto the target's corner would; 0 when accepted.
int32_t SimulateDrop(IDropTarget* target, IDataObject* data) {
  constexpr POINTL kCorner = {0, 0};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  // A target that accepts the enter but reports no effect would refuse the drop, so it gets
  // DragLeave to end the drag, and 1 is returned.
  if (SUCCEEDED(target->DragEnter(data, MK_LBUTTON, kCorner, &effect)) && effect != 0) {
    target->Drop(data, MK_LBUTTON, kCorner, &effect);
    return 0;
  }
  target->DragLeave();
  return 1;
}

}  // namespace

void BuildSendTargets() {
  OleInitialize(nullptr);
  shell.targets.Clear();
  if (FAILED(SHGetMalloc(&shell.allocator))) shell.allocator = nullptr;
  // When the allocator, the desktop or the Send To location cannot be had, no list is built at
  // all, not even the built-in targets.
  if (!shell.allocator || FAILED(SHGetDesktopFolder(&shell.desktop)) ||
      FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_SENDTO, &shell.sendToFolder))) {
    shell.sendToFolder = nullptr;
    return;
  }
  // Sorting comes last, so the list indices used by the menu are fixed only once every entry is
  // in.
  AddSendToEntries();
  shell.targets.AddBuiltIns();
  shell.targets.SortByName();
}

void ReleaseSendTargets() {
  if (shell.allocator) {
    // Entries without an item id are skipped. The folder's own id and the allocator are freed
    // before the list is cleared.
    for (size_t i = 0; i < shell.targets.Count(); ++i) {
      if (shell.targets.At(i).itemId) shell.allocator->Free(shell.targets.At(i).itemId);
    }
    if (shell.sendToFolder) shell.allocator->Free(shell.sendToFolder);
    shell.allocator->Release();
  }
  shell.targets.Clear();
  shell.sendToFolder = nullptr;
  shell.allocator = nullptr;
  if (shell.desktop) shell.desktop->Release();
  shell.desktop = nullptr;
  // This balances the OleInitialize made in BuildSendTargets.
  OleUninitialize();
}

const SendTargetList& SendTargets() {
  return shell.targets;
}

HIMAGELIST SendToIcons() {
  return shell.smallIcons;
}

int32_t DropOnTarget(HWND owner, const char* path, const char* name) {
  // Only Send To entries can take a drop. A built-in target with the same name gives 1, and so
  // does a name that is not listed.
  int found = shell.targets.FindWithoutCase(name);
  if (found < 0 || shell.targets.At(found).kind != TargetKind::kSendTo) return 1;
  IDataObject* data = FileDataObject(owner, path);
  if (!data) return 2;
  // The result stays 3 when the folder cannot be bound or the entry yields no drop target.
  int32_t result = 3;
  if (IShellFolder* folder = BindSendToFolder()) {
    auto item = static_cast<LPCITEMIDLIST>(shell.targets.At(found).itemId);
    IDropTarget* target = nullptr;
    if (SUCCEEDED(folder->GetUIObjectOf(owner, 1, &item, IID_IDropTarget, nullptr,
                                        reinterpret_cast<void**>(&target)))) {
      result = SimulateDrop(target, data);
      target->Release();
    }
    folder->Release();
  }
  data->Release();
  return result;
}
