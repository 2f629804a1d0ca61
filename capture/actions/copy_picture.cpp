// Copying the working picture to the clipboard as a device-independent bitmap: the header
// with its palette, then the pixel rows, in one block.
#include <windows.h>

#include <cstring>

#include "capture/actions/picture_resolution.h"
#include "capture/actions/run_action.h"
#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"

namespace {

// The clipboard's block for the picture, or null when the memory cannot be had.
HGLOBAL PackedDib() {
  const BitmapInfoHeader* header = capture.dib.header;
  const size_t paletteBytes = captureDibPaletteBytes(header->biBitCount);
  const size_t pixelBytes =
      static_cast<size_t>(imageRowBytes(header->biWidth, header->biBitCount)) *
      static_cast<size_t>(header->biHeight);
  const size_t headerBytes = sizeof *header + paletteBytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, headerBytes + pixelBytes);
  if (!block) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(bytes, header, headerBytes);
  std::memcpy(bytes + headerBytes, capture.dib.pixels, pixelBytes);
  GlobalUnlock(block);
  return block;
}

int32_t ClipboardRefused() {
  ShowMessage(IDS_NO_CLIPBOARD, MB_OK | MB_ICONERROR);
  return -1;
}

}  // namespace

int32_t CopyPicture() {
  if (!HavePicture()) return 1;
  SetPictureResolution();
  if (!OpenClipboard(process.mainWindow)) return ClipboardRefused();
  EmptyClipboard();
  HGLOBAL block = PackedDib();
  if (!block) {
    CloseClipboard();
    ShowMessage(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
    return -2;
  }
  if (!SetClipboardData(CF_DIB, block)) {
    // The clipboard did not take the block: it is still ours to free.
    GlobalFree(block);
    CloseClipboard();
    return ClipboardRefused();
  }
  CloseClipboard();
  return 0;
}
