#include "capture/actions/run_action.h"

#include "capture/app/app_state.h"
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
      return app.settings.DefaultAction - kDefaultActionOn;  // negative when off
  }
}

}  // namespace

bool RunAction(char letter) {
  const int32_t action = ActionOfLetter(letter);
  // Print and adjust are not offered by this version: like no action, they leave
  // the picture to the main window's Actions tab.
  bool done = false;
  if (action == kActionSaveAs) {
    done = SaveAs() == 0;
  } else if (action == kActionCopy) {
    done = CopyPicture() == 0;
  } else if (action == kActionSend) {
    done = EditOrSend() == 0;
  } else if (action == kActionSaveNext) {
    done = SaveNext() == 0;
    if (done) capture.seriesSaved = true;
  }
  if (done) app.imagePending = false;
  return done;
}
