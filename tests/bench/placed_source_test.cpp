// The benchmark's placed source is the picture the panel shows: for every
// kind of file, mode and fitting, at the panel's own 6-bit precision it
// holds the colours the panel's source grid holds, at the same places.
#include "quality/placed_source.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/bmp_test_support.h"
#include "picture/original_panel.h"
#include "picture/panel_source.h"
#include "picture/picture_file.h"

namespace mirvolt {
namespace {

// Each file is placed twice, once by PlaceSource and once by the panel's own path through the open
// picture, and the two grids are compared pixel by pixel.
TEST(PlacedSource, HoldsThePanelsSourceColoursWhereThePanelDraws) {
  const std::string fixtures = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/";
  for (const std::string& file :
       {fixtures + "bmp/im3_1bit.bmp", fixtures + "bmp/im3_4bit.bmp",
        fixtures + "bmp/im3_rle8_logo.bmp", fixtures + "bmp/im_32bit.bmp",
        fixtures + "bmp/topdown_24bit.bmp", fixtures + "pictures/flat.jpg",
        fixtures + "pictures/rose_rgba8.png"}) {
    for (const uint8_t mode : {ModeColour, ModeBlackWhite}) {
      for (const bool fit : {false, true}) {
        SCOPED_TRACE(file + ", mode " + std::to_string(mode) + (fit ? ", fitted" : ""));
        // Black and white has single-width pixels; the colour mode's are two wide, which changes
        // how a picture is fitted.
        const int pixel_width = mode == ModeBlackWhite ? 1 : 2;
        const mirvolt_quality::PlacedSource placed =
            mirvolt_quality::PlaceSource(file, fit, pixel_width);
        ASSERT_TRUE(placed.error.empty()) << placed.error;

        // The panel's side works on shared state, so each round starts the screen in its mode,
        // opens the file, reads the pixels and closes the picture before the next.
        testing_bmp::StartMainScreen(mode);
        ASSERT_TRUE(OpenPictureFile(file, FitRequest{fit, pixel_width}).ok());
        PixelBuffer pixels;
        ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
        CloseBmpPicture();
        const PanelSourceGrid grid = PanelSourceColours(pixels);
        int wrong = 0;
        for (int y = 0; y < PanelSourceHeight; ++y)
          for (int x = 0; x < PanelSourceWidth; ++x) {
            const auto at = static_cast<size_t>(y * PanelSourceWidth + x);
            const mirvolt_quality::Rgb c = placed.image.at(x, y);
            // Dropping the two low bits brings 8-bit values to the panel's 6 bits: 255 becomes 63
            // and 188 becomes 47.
            const PaletteEntry reduced{static_cast<uint8_t>(c.red >> 2),
                                       static_cast<uint8_t>(c.green >> 2),
                                       static_cast<uint8_t>(c.blue >> 2)};
            // Coverage must agree everywhere, but colours count only where the panel draws.
            const bool same = placed.covered[at] == grid.covered[at] &&
                              (!grid.covered[at] || reduced == grid.colours[at]);
            // Reports the first three differences of a round, so one shifted picture does not
            // flood the log.
            if (!same && ++wrong <= 3)
              ADD_FAILURE() << "(" << x << ", " << y << "): covered " << int{placed.covered[at]}
                            << " against " << int{grid.covered[at]};
          }
      }
    }
  }
  // PictureOrigin outlives this test, so it goes back to its default for later ones.
  PictureOrigin = {};
}

}  // namespace
}  // namespace mirvolt
