// The best conversion: the picture's own colours measured against the
// colours a real machine shows, by how a person sees them, and every
// choice the format leaves (the background, each cell's colours, each
// pixel's code) made to keep the difference from the original smallest.
//
// Differences are CIEDE2000 (or OKLab distance), summed over both screen
// pixels of a double-wide pixel; colours mix in linear light. The
// background is tried in turn; each cell's colours are searched among
// those that lie nearest to one of its pixels. Dithering starts from those
// cells: ordered dithering mixes a pixel's two nearest colours of its cell
// by a 4 x 4 Bayer matrix in linear light, and "error" lets a pixel take
// another colour wherever that brings the picture seen from a little
// further away (blurred by 1.5 pixels) nearer to the original, and keeps
// its lightness structure, by more than it moves the pixel away. In Koala
// and FLI it chooses the cells' colours again as it goes, by the same
// measure.
#pragma once

#include <cstdint>

#include "convert/panel_picture.h"
#include "state/app_state.h"

namespace mirvolt {

// How a difference of two colours is measured.
enum class PerceptualMetric : uint8_t { OkLab, Ciede2000 };

struct DitherWeights {
  float blur = 1.0f;
  float structure = 10.0f;
};

struct BestOptions {
  Rgb8Palette palette{};
  uint8_t mode = ModeColour;  // ModeColour, ModeGreyScale or ModeBlackWhite
  DitherMethod dither = DitherMethod::None;
  PerceptualMetric metric = PerceptualMetric::Ciede2000;
  // How much the blurred difference and the lightness structure (SSIM)
  // count against the pixels' own differences in error dithering: for
  // Koala and FLI, whose cell colours the dithering chooses again, and for
  // hires. Each pair is the one that measured best on our picture set.
  DitherWeights cell_weights{0.4f, 6.0f};
  DitherWeights hires_weights{1.0f, 10.0f};
};

// The options App asks for: its palette, treatment and dithering.
BestOptions CurrentBestOptions();

// Each needs `panel` with the picture's own colours.
MulticolourPicture BestMulticolour(const PanelPicture& panel, const BestOptions& options);
FliFileImage BestFli(const PanelPicture& panel, int offset, const BestOptions& options);
CommodoreBitmap BestHires(const PanelPicture& panel, const BestOptions& options);

}  // namespace mirvolt
