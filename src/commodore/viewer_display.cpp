#include "commodore/viewer_display.h"

#include "commodore/layouts.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace mirvolt {

ScreenStripSet ScreenStrips;

namespace {

constexpr int MainWidth = 640;

// Where PlotViewerPixel writes: the screen's pixels from the first
// EnterViewer on (they never move), a spare frame before it, so that a plot
// outside a visit never writes anywhere it should not.
std::array<uint8_t, static_cast<size_t>(PictureWidth) * PictureHeight> spare_frame{};
uint8_t* viewer_frame = spare_frame.data();

}  // namespace

void SaveScreenStrips() {
  HideMouse();
  // One size for all three, that of the first strip's rectangle.
  const size_t size = ImageSize(0, 0, MainWidth - 1, ScreenStripHeight - 1);
  for (int i = 0; i < ScreenStripCount; ++i) {
    auto& block = ScreenStrips.blocks[static_cast<size_t>(i)];
    block.assign(size, 0);
    const int top = i * ScreenStripHeight;
    GetImage(0, top, MainWidth - 1, top + ScreenStripHeight - 1, block);
  }
  ScreenStrips.saved = true;
  ShowMouse();
}

void RestoreScreenStrips() {
  if (!ScreenStrips.saved) return;
  HideMouse();
  for (int i = 0; i < ScreenStripCount; ++i)
    PutImage(0, i * ScreenStripHeight, ScreenStrips.blocks[static_cast<size_t>(i)], CopyPut);
  for (auto& block : ScreenStrips.blocks) std::vector<uint8_t>().swap(block);
  ScreenStrips.saved = false;
  ShowMouse();
}

void EnterViewer() {
  SaveScreenStrips();
  InitGraph(DisplayMode::Colour256);
  SetCommodorePalette();
  viewer_frame = FrameMemory().data();
  // No pointer over the picture; the main loop shows it again on the return.
  HideMouse();
}

void PlotViewerPixel(int32_t x, int32_t y, uint8_t colour) {
  if (x < 0 || x >= PictureWidth || y < 0 || y >= PictureHeight || colour == 0) return;
  viewer_frame[static_cast<size_t>(y) * PictureWidth + static_cast<size_t>(x)] = colour;
}

void ViewerFrameDrawn() { FrameMemoryChanged(); }

}  // namespace mirvolt
