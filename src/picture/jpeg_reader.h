// JPEG pictures through libjpeg(-turbo): baseline and progressive, grey,
// colour and CMYK, with the EXIF orientation tag applied. A fitted picture
// that shrinks by a half or more is decoded at a half, a quarter or an
// eighth of its size by the library itself (an average over whole blocks),
// and the rest of the shrinking averaged as for any picture.
#pragma once

#include "picture/picture_builder.h"

namespace mirvolt {

// True when the bytes begin with a JPEG start-of-image marker.
bool LooksLikeJpeg(std::span<const uint8_t> start);

// The orientation (1 to 8) that an APP1 EXIF block gives, or 1 when the
// block holds none or cannot be read.
int ExifOrientation(std::span<const uint8_t> app1);

// Decodes the JPEG in `input` into `builder`, fitted as `request` says.
// Refusals and damage come back as "JPEG: " and libjpeg's own reason.
BmpResult ReadJpeg(PictureInput& input, PictureBuilder& builder, FitRequest request);

}  // namespace mirvolt
