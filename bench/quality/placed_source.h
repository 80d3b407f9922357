// A PC picture as the program's panel places it, at the picture's own
// colours: read by the program's own loading and fitting code, each picture
// pixel drawn `pixel_width` screen pixels wide from PictureOrigin, clipped
// as the panel clips, in the 320 x 200 picture area. This is what a
// conversion of the picture sets out to look like.
#pragma once

#include <string>
#include <vector>

#include "quality/metrics.h"

namespace mirvolt_quality {

struct PlacedSource {
  Image image;                   // 320 x 200; black where the picture did not draw
  std::vector<uint8_t> covered;  // 1 where it drew
  std::string error;             // the reader's sentence when it could not be read
};

// `pixel_width` is 2 for "Color" and "Grey Scale", 1 for "Black & White".
// Channels are 8-bit where the picture reaches the panel at 8 bits (true
// colour without bit-field masks), else the reader's 6-bit values widened.
// `linear`: a fitted picture is shrunk by averaging linear light, as the
// best quality shrinks it, instead of the stored values.
PlacedSource PlaceSource(const std::string& path, bool fit, int pixel_width, bool linear = false);

}  // namespace mirvolt_quality
