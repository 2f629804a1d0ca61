#pragma once
// The Adjust dialog (108): zoom, scroll, crop, automatic trimming and the colour mode of the
// working picture, always rebuilt from the unchanged raw capture. OK makes the change the
// accepted state of the raw capture; Cancel brings the accepted state back.
#include <windows.h>

#include <cstdint>

// Sent to the main window whenever the dialog has changed the working picture, so that the
// Actions page shows it.
constexpr UINT WM_PICTURECHANGED = WM_APP + 0x21;

// Runs the dialog over the current picture, trimming at once when `autoTrim` is set. Returns
// the dialog's result: 1 OK (the adjusted picture is not yet used), 2 Cancel. The caller
// releases its hot keys around the dialog and shows the main window on the Actions tab
// afterwards.
int32_t OpenAdjust(bool autoTrim);
// Builds the working picture from that rectangle of the raw capture (y from the top) in
// colour mode 1..6 and records them as the current area and mode. 0, or ConvertCapture's
// failure (the picture is missing when memory ran out).
int32_t RebuildPicture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
