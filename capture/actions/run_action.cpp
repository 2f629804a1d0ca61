/*
 * Turns the letter typed during the selection into an action constant, falling back to the
 * configured default, and runs the matching save, copy, print or send routine. Only a zero result
 * counts as done, so a failure, a cancel or a missing picture all report kNone.
 */
#include "capture/actions/run_action.h"

#include "capture/base/process_state.h"
#include "capture/grab/capture_engine.h"

namespace {

int32_t ActionOfLetter(char letter) {
  switch (letter) {
    case 'A':
      return kActionSaveAs;
    case 'C':
      return kActionCopy;
    case 'P':
      return kActionPrint;
    case 'T':
      return kActionSend;
    case 'S':
      return kActionSaveNext;
    case 'D':
      return kActionAdjust;
    default:
      return process.settings.DefaultAction - kDefaultActionOn;  // negative when off
  }
}

}  // namespace

ActionRun RunAction(char letter) {
  const int32_t action = ActionOfLetter(letter);
  // Adjust is returned before anything runs, because the caller opens its dialog itself.
  if (action == kActionAdjust) return ActionRun::kAdjust;
  bool done = false;
  if (action == kActionSaveAs) {
    done = SaveAs() == 0;
  } else if (action == kActionCopy) {
    done = CopyPicture() == 0;
  } else if (action == kActionPrint) {
    done = PrintPicture() == 0;
  } else if (action == kActionSend) {
    done = EditOrSend() == 0;
  } else if (action == kActionSaveNext) {
    done = SaveNext() == 0;
    // The series flag is set only after a successful continuous save.
    if (done) capture.seriesSaved = true;
  }
  return done ? ActionRun::kDone : ActionRun::kNone;
}
