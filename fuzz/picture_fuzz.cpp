// libFuzzer target: any bytes as a PNG, JPEG, GIF or BMP picture, through
// the decoding libraries, the fitting, colour matching and the panel
// drawing, as loading a picture runs them, and the reading of the colours
// under the panel that dithering uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/colour_match.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "picture/panel_source.h"
#include "picture/picture_file.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace {

void StartScreen() {
  mirvolt::InitGraph(mirvolt::DisplayMode::Colour16);
  mirvolt::SetCommodorePalette();
  mirvolt::ReadDisplayPalette();
  mirvolt::App.PictureName = "FUZZ";
}

// The name only matters when the bytes do not say what they are.
constexpr std::array<const char*, 4> Names = {"FUZZ.PNG", "FUZZ.JPG", "FUZZ.GIF", "FUZZ.BMP"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (StartScreen(), true);
  (void)started;
  // The treatment, the fitting and the name come from the size, so that each
  // input always runs the same way.
  mirvolt::App.ConversionMode = static_cast<uint8_t>(1 + size % 3);
  const mirvolt::FitRequest request{(size / 3) % 2 == 1,
                                    mirvolt::App.ConversionMode == mirvolt::ModeBlackWhite ? 1 : 2};
  const std::span<const uint8_t> bytes(data, size);
  if (!mirvolt::OpenPictureBytes(bytes, Names[(size / 6) % Names.size()], request).ok()) return 0;
  mirvolt::BuildColourMap();
  mirvolt::PixelBuffer pixels;
  if (mirvolt::ReadBmpPixelData(pixels).ok()) {
    mirvolt::CloseBmpPicture();
    mirvolt::DrawPanelPixels(pixels);
    // The colours a dithering conversion reads under the panel.
    (void)mirvolt::PanelSourceColours(pixels);
  }
  mirvolt::CloseBmpPicture();
  mirvolt::PictureOrigin = {};
  return 0;
}
