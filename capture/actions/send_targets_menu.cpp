// The pop-up menu that asks for a send target: one owner-drawn item per target (identifier =
// list index + 1), the target's small icon left of its name in the menu font.
#include <algorithm>
#include <cstring>

#include "capture/actions/send_targets.h"
#include "capture/base/process_state.h"

namespace {

// Offsets in pixels at 96 dots per inch; they grow with the screen's resolution, as the font
// and the icons do.
constexpr int kBaseDpi = 96;
constexpr int kIconLeft = 4;
constexpr int kIconTop = 3;
constexpr int kTextGap = 10;  // from the icon's width to the text
constexpr int kTextTop = 4;
constexpr int kExtraWidth = 5;
constexpr int kExtraHeight = 8;

int Scaled(HDC dc, int pixels) {
  return MulDiv(pixels, GetDeviceCaps(dc, LOGPIXELSY), kBaseDpi);
}

const SendTargetEntry* EntryOf(UINT itemId) {
  const SendTargetList& targets = SendTargets();
  if (itemId < 1 || itemId > targets.Count()) return nullptr;
  return &targets.At(itemId - 1);
}

// The larger of the Send To icons and the program's images, which sets the text's column and
// the height for every item: the system's small icons and the images need not be of one size
// at high resolutions.
SIZE SmallIconSize() {
  int width = 0;
  int height = 0;
  if (!SendToIcons() || !ImageList_GetIconSize(SendToIcons(), &width, &height)) {
    width = GetSystemMetrics(SM_CXSMICON);
    height = GetSystemMetrics(SM_CYSMICON);
  }
  int ownWidth = 0;
  int ownHeight = 0;
  if (process.images && ImageList_GetIconSize(process.images, &ownWidth, &ownHeight)) {
    width = std::max(width, ownWidth);
    height = std::max(height, ownHeight);
  }
  return {width, height};
}

HIMAGELIST IconsOf(const SendTargetEntry& entry) {
  return entry.kind == TargetKind::kSendTo ? SendToIcons() : process.images;
}

}  // namespace

int ChooseSendTarget(HWND owner) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (size_t i = 0; i < SendTargets().Count(); ++i) {
    AppendMenuA(menu, MF_OWNERDRAW, i + 1, nullptr);
  }
  POINT at{};
  GetCursorPos(&at);
  // The owner in the foreground lets the menu close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return EntryOf(chosen) ? static_cast<int>(chosen) - 1 : -1;
}

bool MeasureSendTargetItem(HWND owner, MEASUREITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU) return false;
  const SendTargetEntry* entry = EntryOf(item->itemID);
  if (!entry) return false;
  HDC dc = GetDC(owner);
  HGDIOBJ oldFont = SelectObject(dc, process.menuFont);
  SIZE text{};
  GetTextExtentPoint32A(dc, entry->name, static_cast<int>(std::strlen(entry->name)), &text);
  SelectObject(dc, oldFont);
  item->itemWidth = static_cast<UINT>(text.cx + SmallIconSize().cx + Scaled(dc, kExtraWidth));
  item->itemHeight = static_cast<UINT>(
      std::max(text.cy + Scaled(dc, kExtraHeight), SmallIconSize().cy + Scaled(dc, kIconTop)));
  ReleaseDC(owner, dc);
  return true;
}

bool DrawSendTargetItem(const DRAWITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU) return false;
  const SendTargetEntry* entry = EntryOf(item->itemID);
  if (!entry) return false;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  HDC dc = item->hDC;
  const RECT& box = item->rcItem;
  HGDIOBJ oldFont = SelectObject(dc, process.menuFont);
  COLORREF oldText = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  ExtTextOutA(dc, box.left + SmallIconSize().cx + Scaled(dc, kTextGap),
              box.top + Scaled(dc, kTextTop), ETO_OPAQUE, &box, entry->name,
              static_cast<UINT>(std::strlen(entry->name)), nullptr);
  if (HIMAGELIST icons = IconsOf(*entry)) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(icons, &width, &height);
    ImageList_DrawEx(icons, entry->iconIndex, dc, box.left + Scaled(dc, kIconLeft),
                     box.top + Scaled(dc, kIconTop), width, height, CLR_NONE, CLR_NONE,
                     ILD_TRANSPARENT);
  }
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldFont);
  return true;
}
