#pragma once
// The pointing hand shown over links, drawn by the program itself: 32 x 32 pixels, a black
// outline filled with white, the forefinger pointing up with its tip at (left + 5, 1), which
// is the cursor's hot spot.
#include <windows.h>

// The hand with its left edge `left` pixels into the 32-pixel square (0..15); null when the
// system refuses the cursor. The caller destroys it with DestroyCursor.
HCURSOR CreateHandCursor(HINSTANCE instance, int left);
