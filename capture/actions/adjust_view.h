#pragma once
// The Adjust dialog's view ("ScrivelProDisplayWnd"): the working picture at a zoom step,
// scrolled by its scroll bars, the wheel, the right button and dragging past its edges, with
// four dotted crop lines that the mouse drags, and a rectangle the mouse draws as a new crop.
// A dragged line moves without repainting the picture: the view pixels under each line are
// kept in a strip of their own and put back when the line leaves.
#include <windows.h>

#include <cstdint>

#include "capture/rules/adjust_geometry.h"
#include "imaging/capture_dib.h"

constexpr char kDisplayClass[] = "ScrivelProDisplayWnd";

struct AdjustView {
  HWND window = nullptr;
  const CaptureDib* picture = nullptr;  // drawn as it is at each paint
  LOGPALETTE* palette = nullptr;        // selected while painting; may be null
  HWND sizeLabel = nullptr;             // "%d x %d" of the crop, or of the band being drawn
  HWND zoomGroup = nullptr;             // "%.0f %%" of the zoom
  HWND zoomSlider = nullptr;
  UINT wheelMessage = 0;  // the registered wheel message, handled like the wheel

  int32_t zoomStep = 2;
  double zoom = 1;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t offsetX = 2;
  int32_t offsetY = 2;
  CropRect crop = {};
  int32_t dragState = kDragNone;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  POINT mouse = {};    // the last mouse point, repeated by the drag timer
  POINT bandEnd = {};  // view point the band was last drawn to
  bool repainted = true;

  // The view pixels under each crop line, and where each line was last drawn.
  HDC stripDC[4] = {};
  HBITMAP stripBitmap[4] = {};
  HGDIOBJ stripOld[4] = {};
  CropLines drawn = {};
  HPEN linePen = nullptr;
};

// Registers the view's class; false on failure. Harmless when already registered.
bool RegisterDisplayClass(HINSTANCE instance);
// Creates the view as a child of `parent` at `place` (parent client coordinates) with the
// control id `id`; the view record lives as long as the window.
HWND CreateDisplayWindow(HWND parent, const RECT& place, int id, AdjustView* view);
int32_t PictureWidth(const AdjustView& view);
int32_t PictureHeight(const AdjustView& view);
// Sets the zoom step: the group text, the scroll ranges, the crop centred, repainted.
void ApplyZoom(AdjustView* view, int32_t step);
// The largest zoom step at which the crop fits the view, applied.
void ZoomToFitCrop(AdjustView* view);
// Sets the crop without repainting the picture (the lines move) and shows its size.
void MoveCrop(AdjustView* view, const CropRect& crop);
void ShowCropSize(const AdjustView& view);
// A mouse operation (dragging lines, panning, drawing) is going on.
inline bool MouseBusy(const AdjustView& view) {
  return view.dragState != kDragNone;
}
