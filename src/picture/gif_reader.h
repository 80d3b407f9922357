// GIF pictures through giflib: the first frame, at its own size, with its
// local colour table or else the global one; a transparent index is shown
// as black. Rows are decoded one at a time, interlaced or not.
#pragma once

#include "picture/picture_builder.h"

namespace mirvolt {

// True when the bytes begin with "GIF87a" or "GIF89a".
bool LooksLikeGif(std::span<const uint8_t> start);

// Decodes the first frame of the GIF in `input` into `builder`. Refusals
// and damage come back as "GIF: " and giflib's own reason.
BmpResult ReadGif(PictureInput& input, PictureBuilder& builder);

}  // namespace mirvolt
