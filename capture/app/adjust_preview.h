#pragma once
// The Actions page's preview (static control 1005): the working picture scaled to fit with
// its proportions kept, centred; "没有图像" without a picture. A double click opens Adjust.
#include <windows.h>

// Subclasses the preview control of the Actions page `page`.
void AttachPreview(HWND page);
