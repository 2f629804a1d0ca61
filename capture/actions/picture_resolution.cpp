#include "capture/actions/picture_resolution.h"

#include "capture/base/process_state.h"
#include "capture/grab/capture_engine.h"

// The configured monitor size is shared by every monitor; the pixels are those of the
// monitor the picture was taken on.
void SetPictureResolution() {
  MonitorSizeRow row = MonitorRow(process.settings, process.settings.MonitorSize);
  PictureResolution resolution =
      ResolutionFor(capture.monitorWidth, capture.monitorHeight, row.width, row.height);
  capture.dib.header->biXPelsPerMeter = resolution.xPelsPerMeter;
  capture.dib.header->biYPelsPerMeter = resolution.yPelsPerMeter;
}
