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
// The candidates of a match as 16 lanes of red, green and blue; a colour
// the treatment does not offer stands so far off that it never comes nearer
// than the distance a search starts from.
struct CandidateLanes {
  std::array<int32_t, 16> red{}, green{}, blue{};
};
constexpr int32_t OffLane = 20000;

struct TrueColourCache {
  uint8_t mode = ModeColour;
  std::array<PaletteEntry, 16> commodore{};
  std::vector<uint8_t> matches;
  CandidateLanes all;   // every colour the treatment offers
  CandidateLanes grey;  // only the grey ones
};
constexpr uint8_t Unmatched = 0xFF;
constexpr size_t SixBitColours = 64 * 64 * 64;
TrueColourCache Cache;

CandidateLanes Lanes(uint8_t mode, const std::array<PaletteEntry, 16>& commodore, bool grey_only) {
  CandidateLanes lanes;
  const size_t last = mode == ModeBlackWhite ? 1 : 15;
  for (size_t c = 0; c < 16; ++c) {
    const bool offered = c <= last && (!grey_only || CountsAsGrey(commodore[c]));
    lanes.red[c] = offered ? commodore[c].red : OffLane;
    lanes.green[c] = offered ? commodore[c].green : OffLane;
    lanes.blue[c] = offered ? commodore[c].blue : OffLane;
  }
  return lanes;
}

// MatchColour over the lanes: all 16 distances at once, then the first of
// the nearest, as its strictly-nearer rule gives.
uint8_t NearestInLanes(PaletteEntry colour, const CandidateLanes& lanes) {
  std::array<int32_t, 16> distance{};
  for (size_t c = 0; c < 16; ++c)
    distance[c] = std::abs(colour.red - lanes.red[c]) + std::abs(colour.green - lanes.green[c]) +
                  std::abs(colour.blue - lanes.blue[c]);
  int32_t best_distance = 9999;
  uint8_t best = 0;
  for (size_t c = 0; c < 16; ++c)
    if (distance[c] < best_distance) {
      best_distance = distance[c];
      best = static_cast<uint8_t>(c);
    }
  return best;
}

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
  Cache.all = Lanes(Cache.mode, Cache.commodore, Cache.mode == ModeGreyScale);
  Cache.grey = Lanes(Cache.mode, Cache.commodore, Cache.mode != ModeBlackWhite);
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
  if (match == Unmatched)
    match = NearestInLanes(six_bit, Cache.mode == ModeColour && CountsAsGrey(six_bit) ? Cache.grey
                                                                                     : Cache.all);
  return match;
}

}  // namespace mirvolt
