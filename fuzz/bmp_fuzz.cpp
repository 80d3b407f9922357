// libFuzzer target: any bytes as a BMP picture, through the reader, colour
// matching and the panel drawing, as loading a picture runs them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "state/app_state.h"
#include "convert/colour_match.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/graphics.h"

namespace {

void StartScreen() {
  mirvolt::InitGraph(mirvolt::DisplayMode::Colour16);
  mirvolt::SetCommodorePalette();
  mirvolt::ReadDisplayPalette();
  mirvolt::App.PictureName = "FUZZ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (StartScreen(), true);
  (void)started;
  // The treatment changes how wide pixels are drawn; take it from the size
  // so that each input always runs the same way.
  mirvolt::App.ConversionMode = static_cast<uint8_t>(1 + size % 3);
  const std::span<const uint8_t> bytes(data, size);
  if (!mirvolt::OpenBmpBytes(bytes).ok()) return 0;
  mirvolt::BuildColourMap();
  (void)mirvolt::DrawOriginalPanel();
  mirvolt::CloseBmpPicture();
  return 0;
}
