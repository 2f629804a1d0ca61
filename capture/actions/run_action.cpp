#include "capture/actions/run_action.h"

#include "capture/app/app_state.h"
#include "capture/base/resource.h"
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
  if (action == kActionAdjust) {
    // The Actions tab opens the dialog and shows the main window on that tab afterwards.
    SendMessageA(app.pages[0], WM_COMMAND, IDC_ADJUST, 0);
    app.imagePending = false;
    return true;
  }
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
    if (done) capture.seriesSaved = true;
  }
  if (done) app.imagePending = false;
  return done;
}
