#pragma once
// The pointing hand shown over links, drawn by the program itself: 32 x 32 pixels, a black
// outline filled with white, the forefinger pointing up with its tip at (left + 5, 1), which
// is the cursor's hot spot. At `scale` 2 or more every pixel becomes a square of scale x scale
// pixels, for screens whose cursors are that much larger.
#include <windows.h>

// The hand with its left edge `left` pixels into the 32-pixel square (0..15), at `scale`
// (1..4); null when the system refuses the cursor. The caller destroys it with DestroyCursor.
HCURSOR CreateHandCursor(HINSTANCE instance, int left, int scale);
