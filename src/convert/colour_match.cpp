#include "convert/colour_match.h"

#include <cstdlib>
#include <vector>

#include "state/app_state.h"
#include "picture/bmp_reader.h"

namespace mirvolt {

ColourMapTable ColourMap{};

namespace {

// The treatment and colours the true-colour cache was started under, and
// one byte per 6-bit colour: its match, or Unmatched.
struct TrueColourCache {
  uint8_t mode = ModeColour;
  std::array<PaletteEntry, 16> commodore{};
  std::vector<uint8_t> matches;
};
constexpr uint8_t Unmatched = 0xFF;
constexpr size_t SixBitColours = 64 * 64 * 64;
TrueColourCache Cache;

// A match depends only on the treatment and the Commodore colours, so the
// cache stays valid from picture to picture until one of them changes.
void StartTrueColourCache() {
  if (!Cache.matches.empty() && Cache.mode == App.ConversionMode &&
      Cache.commodore == App.DisplayPalette) {
    return;
  }
  Cache.mode = App.ConversionMode;
  Cache.commodore = App.DisplayPalette;
  Cache.matches.assign(SixBitColours, Unmatched);
}

}  // namespace

bool CountsAsGrey(PaletteEntry colour) {
  return colour.red + colour.green + colour.blue == 3 * colour.red;
}

int ColourDistance(PaletteEntry a, PaletteEntry b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

uint8_t MatchColour(PaletteEntry colour, uint8_t mode,
                    const std::array<PaletteEntry, 16>& commodore) {
  const bool grey_only = mode == ModeGreyScale || (mode == ModeColour && CountsAsGrey(colour));
  const uint8_t last = mode == ModeBlackWhite ? 1 : 15;
  int best_distance = 9999;
  uint8_t best = 0;
  for (uint8_t candidate = 0; candidate <= last; ++candidate) {
    if (grey_only && !CountsAsGrey(commodore[candidate])) continue;
    const int distance = ColourDistance(colour, commodore[candidate]);
    // Strictly nearer only, so that the lowest number wins a tie.
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate;
    }
  }
  return best;
}

void BuildColourMap() {
  for (size_t i = 0; i < ColourMap.size(); ++i) {
    ColourMap[i] = MatchColour(BmpPalette[i], App.ConversionMode, App.DisplayPalette);
  }
  StartTrueColourCache();
}

uint8_t MatchTrueColour(PaletteEntry colour) {
  if (Cache.matches.empty()) StartTrueColourCache();
  const PaletteEntry six_bit{static_cast<uint8_t>(colour.red & 63),
                             static_cast<uint8_t>(colour.green & 63),
                             static_cast<uint8_t>(colour.blue & 63)};
  const size_t key = static_cast<size_t>(six_bit.red << 12 | six_bit.green << 6 | six_bit.blue);
  uint8_t& match = Cache.matches[key];
  if (match == Unmatched) match = MatchColour(six_bit, Cache.mode, Cache.commodore);
  return match;
}

}  // namespace mirvolt
