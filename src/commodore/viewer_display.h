// The viewer's display: the 640 x 480 main screen kept in three strips while
// a Commodore picture is shown, the switch into the 320 x 200 x 256 mode in
// Commodore colours, and the one pixel store every picture is drawn with.
//
// A visit: EnterViewer saves the strips and switches; a loader draws and
// waits; the main loop sets 640 x 480 again and calls RestoreScreenStrips,
// which puts the screen back exactly and releases the strips.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvolt {

// The main screen as three image blocks of 640 x 160: rows 0 to 159, 160 to
// 319 and 320 to 479. Empty outside a visit to the viewer.
constexpr int ScreenStripCount = 3;
constexpr int ScreenStripHeight = 160;
struct ScreenStripSet {
  std::array<std::vector<uint8_t>, ScreenStripCount> blocks;
  bool saved = false;
};
extern ScreenStripSet ScreenStrips;

// Saves the whole 640 x 480 screen into ScreenStrips.
void SaveScreenStrips();
// Draws the strips back as a plain copy and releases them; called once the
// 640 x 480 mode is set again. Does nothing when none are saved.
void RestoreScreenStrips();

// SaveScreenStrips, then the 320 x 200 x 256 mode (black) with colours 0 to
// 15 showing the Commodore colours, the pointer hidden over the picture.
void EnterViewer();

// Sets pixel (x, y) of the viewer's 320 x 200 frame to `colour`, written
// unchanged (16 and more show the mode's own colours). Outside the frame, or
// colour 0, nothing happens: the frame is black after the mode set, so a
// pixel of colour 0 shows black all the same.
void PlotViewerPixel(int32_t x, int32_t y, uint8_t colour);

// Lets the next frame show what PlotViewerPixel wrote; the renderers call it
// once when a picture is drawn.
void ViewerFrameDrawn();

}  // namespace mirvolt
