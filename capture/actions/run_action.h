#pragma once
// The actions run on a new picture: the one whose letter was typed during the selection,
// else the default action, else none (the main window then opens on its Actions tab).
// Results: 0 done, 1 no picture, -1 cancelled or failed, other values failed; any message
// has already been shown.
#include <cstdint>

// What RunAction did with a new picture.
enum class ActionRun {
  kNone,    // no action was carried out: the caller leaves the picture to the Actions tab
  kDone,    // the action was carried out
  kAdjust,  // the action is Adjust, a modal dialog the caller opens
};

// Runs the action of `letter` (0: the default action).
ActionRun RunAction(char letter);
int32_t SaveAs();
int32_t SaveNext();
int32_t CopyPicture();
int32_t PrintPicture();
int32_t EditOrSend();
// Writes the picture to `path` in the format its extension names, with the resolution of
// the monitor size; on failure message 15 follows the writer's own and the writer's result
// is returned.
int32_t SaveCapture(const char* path);
