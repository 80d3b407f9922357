#include "convert/colour_match.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "state/app_state.h"
#include "picture/bmp_reader.h"

namespace mirvolt {

ColourMapTable ColourMap{};

namespace {

// The candidates of a match as 16 lanes of red, green and blue; a colour
// the treatment does not offer stands so far off that it never comes nearer
// than the distance a search starts from.
struct CandidateLanes {
  std::array<int32_t, 16> red{}, green{}, blue{};
};
constexpr int32_t OffLane = 20000;

// A channel's distance from each of the 16 candidates, for each 6-bit level
// of that channel: the distance of a colour from all 16 is then the sum of
// three rows, one a channel. A colour not offered takes OffDistance in each
// channel, so that its sum (255) stays above any offered one (at most
// 3 x 63) without leaving a byte.
struct ChannelDistances {
  alignas(16) std::array<std::array<uint8_t, 16>, 64> red{}, green{}, blue{};
};
constexpr uint8_t OffDistance = 85;

// The treatment and colours the matching was set up for, and its
// candidates: every colour the treatment offers, and only the grey ones.
struct TrueColourMatch {
  bool ready = false;
  uint8_t mode = ModeColour;
  std::array<PaletteEntry, 16> commodore{};
  bool in_bytes = false;  // every Commodore channel is 6 bits: the byte sums hold
  CandidateLanes all, grey;
  ChannelDistances all_bytes, grey_bytes;
};
TrueColourMatch Match;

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

ChannelDistances Distances(const CandidateLanes& lanes) {
  ChannelDistances table;
  for (int32_t level = 0; level < 64; ++level)
    for (size_t c = 0; c < 16; ++c) {
      auto distance = [&](int32_t lane) {
        return lane == OffLane ? OffDistance : static_cast<uint8_t>(std::abs(level - lane));
      };
      const auto l = static_cast<size_t>(level);
      table.red[l][c] = distance(lanes.red[c]);
      table.green[l][c] = distance(lanes.green[c]);
      table.blue[l][c] = distance(lanes.blue[c]);
    }
  return table;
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

// The same from the byte tables: the first lane of the smallest sum.
inline uint8_t NearestInBytes(PaletteEntry colour, const ChannelDistances& table) {
#if defined(__SSE2__)
  const auto row = [](const std::array<uint8_t, 16>& bytes) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data()));
  };
  const __m128i sum = _mm_add_epi8(_mm_add_epi8(row(table.red[colour.red]),
                                                row(table.green[colour.green])),
                                   row(table.blue[colour.blue]));
  __m128i least = _mm_min_epu8(sum, _mm_srli_si128(sum, 8));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 4));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 2));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 1));
  const __m128i all_least = _mm_set1_epi8(static_cast<char>(_mm_cvtsi128_si32(least)));
  const auto lanes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sum, all_least)));
  return static_cast<uint8_t>(__builtin_ctz(lanes));
#else
  uint8_t best_distance = 255;
  uint8_t best = 0;
  for (size_t c = 0; c < 16; ++c) {
    const auto distance = static_cast<uint8_t>(table.red[colour.red][c] +
                                               table.green[colour.green][c] +
                                               table.blue[colour.blue][c]);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<uint8_t>(c);
    }
  }
  return best;
#endif
}

// A match depends only on the treatment and the Commodore colours, so the
// set-up stays from picture to picture until one of them changes.
void StartTrueColourMatch() {
  if (Match.ready && Match.mode == App.ConversionMode && Match.commodore == App.DisplayPalette)
    return;
  Match.ready = true;
  Match.mode = App.ConversionMode;
  Match.commodore = App.DisplayPalette;
  Match.all = Lanes(Match.mode, Match.commodore, Match.mode == ModeGreyScale);
  Match.grey = Lanes(Match.mode, Match.commodore, Match.mode != ModeBlackWhite);
  Match.in_bytes = std::all_of(Match.commodore.begin(), Match.commodore.end(),
                               [](PaletteEntry c) { return c.red < 64 && c.green < 64 && c.blue < 64; });
  if (Match.in_bytes) {
    Match.all_bytes = Distances(Match.all);
    Match.grey_bytes = Distances(Match.grey);
  }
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
  StartTrueColourMatch();
}

uint8_t MatchTrueColour(PaletteEntry colour) {
  if (!Match.ready) StartTrueColourMatch();
  const PaletteEntry six_bit{static_cast<uint8_t>(colour.red & 63),
                             static_cast<uint8_t>(colour.green & 63),
                             static_cast<uint8_t>(colour.blue & 63)};
  const bool grey = Match.mode == ModeColour && CountsAsGrey(six_bit);
  if (Match.in_bytes) return NearestInBytes(six_bit, grey ? Match.grey_bytes : Match.all_bytes);
  return NearestInLanes(six_bit, grey ? Match.grey : Match.all);
}

void MatchTrueColourRow(std::span<const uint8_t> bgr, std::span<uint8_t> colours) {
  if (!Match.ready) StartTrueColourMatch();
  const size_t count = std::min(colours.size(), bgr.size() / 3);
  for (size_t i = 0; i < count; ++i) {
    const PaletteEntry six_bit{static_cast<uint8_t>(bgr[3 * i + 2] >> 2),
                               static_cast<uint8_t>(bgr[3 * i + 1] >> 2),
                               static_cast<uint8_t>(bgr[3 * i] >> 2)};
    const bool grey = Match.mode == ModeColour && CountsAsGrey(six_bit);
    colours[i] = Match.in_bytes
                     ? NearestInBytes(six_bit, grey ? Match.grey_bytes : Match.all_bytes)
                     : NearestInLanes(six_bit, grey ? Match.grey : Match.all);
  }
}

}  // namespace mirvolt
