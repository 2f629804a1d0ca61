/*
 * Loads a shared icon resource at the small-icon size, falling back to LoadIconA when that fails.
 */
#include "common/win/small_icon.h"

HICON LoadSmallIcon(HINSTANCE instance, int id) {
  HANDLE icon = LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON,
                           GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  return icon ? static_cast<HICON>(icon) : LoadIconA(instance, MAKEINTRESOURCEA(id));
}
