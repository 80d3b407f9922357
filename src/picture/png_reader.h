// PNG pictures through libpng: every colour type and bit depth, interlaced
// or not, transparency composited on black. A paletted picture of 8 bits
// or fewer without partial transparency of its own stays paletted; every
// other picture becomes true colour. Rows are decoded one at a time, the
// seven passes of an interlaced picture too.
#pragma once

#include "picture/picture_builder.h"

namespace mirvolt {

// True when the bytes begin with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> start);

// Decodes the PNG in `input` into `builder`. Refusals and damage come back
// as "PNG: " and libpng's own reason.
BmpResult ReadPng(PictureInput& input, PictureBuilder& builder);

}  // namespace mirvolt
