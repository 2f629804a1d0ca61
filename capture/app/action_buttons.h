#pragma once
// The Actions page's five action buttons carry an image of the program's images beside their
// text: drawn over the button's own painting at (5, 3) at 96 dots per inch (in proportion at
// other settings), one pixel further right and down while the button is pushed.
#include <windows.h>

// Subclasses the action buttons of `page`.
void AttachActionButtonImages(HWND page);
// Repaints the edit button, whose image follows the send target.
void RefreshEditButtonImage(HWND page);
