#include "convert/best.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "convert/fli.h"
#include "convert/perceptual.h"

namespace mirvolt {
namespace {

constexpr int Colours = 16;
constexpr uint8_t Black = 0, White = 1;
constexpr int CellHeight = 8;
constexpr float Infinite = std::numeric_limits<float>::max();
// At most this many of a cell's nearest colours are searched through; a
// cell of more is rare and keeps those nearest to most of its pixels.
constexpr int MaxCandidates = 7;

// Gives a vector's memory back (clearing it alone keeps its capacity).
template <typename T>
void Release(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

bool Grey(const std::array<uint8_t, 3>& c) { return c[0] == c[1] && c[1] == c[2]; }

// The colours a treatment may use: all of them, the greys, or black and
// white.
uint16_t AllowedColours(const BestOptions& options) {
  if (options.mode == ModeBlackWhite) return 1u << Black | 1u << White;
  if (options.mode != ModeGreyScale) return 0xFFFF;
  uint16_t allowed = 0;
  for (int c = 0; c < Colours; ++c)
    if (Grey(options.palette[static_cast<size_t>(c)])) allowed |= static_cast<uint16_t>(1u << c);
  return allowed;
}

// The Commodore pixels being chosen, each `span` screen pixels wide: the
// picture's colour in linear light (the mean of its screen pixels), its
// difference from each of the 16 colours (summed over its screen pixels),
// and which colour lies nearest.
struct Grid {
  int width = 0;
  int span = 1;
  uint16_t allowed = 0xFFFF;
  std::array<Linear, Colours> palette{};
  std::vector<Linear> source;
  std::vector<float> luma;  // the picture's, 0 to 255, for the structure
  std::array<float, Colours> palette_luma{};
  // Each pixel's error for every colour, or, where only some colours can
  // be chosen (see MakeGrid's `kept`), for those alone, in their order.
  std::vector<float> error;
  std::vector<uint8_t> nearest;
  std::vector<uint8_t> fixed;  // no picture under it, or no choice: not dithered

  float Error(size_t g, int c) const { return error[g * Colours + static_cast<size_t>(c)]; }
  size_t At(int x, int y) const { return static_cast<size_t>(y * width + x); }
};

// A colour as the treatment sees it: in "Grey Scale" and "Black & White"
// only its lightness counts.
struct Seen {
  Linear linear;
  Lab lab;
};

// A colour as the treatment sees it, in linear light, and its differences
// from each allowed colour of the palette.
struct Measured {
  Linear linear;
  std::array<float, Colours> distances{};
};

// Measures picture colours against the palette, each distinct colour once.
class Measure {
 public:
  Measure(const BestOptions& options, uint16_t allowed)
      : metric_(options.metric), grey_(options.mode != ModeColour), allowed_(allowed) {
    for (size_t c = 0; c < Colours; ++c) {
      const auto& p = options.palette[c];
      palette_[c] = See(Rgb8{p[0], p[1], p[2]}).lab;
    }
    ciede2000_.emplace(palette_);
    keys_.assign(Slots, Empty);
    places_.resize(Slots);
    // Kept in place, so that references handed out stay valid.
    values_.reserve(Kept);
  }

  const Measured& Of(const Rgb8& colour) {
    const uint32_t key =
        static_cast<uint32_t>(colour.red) << 16 | static_cast<uint32_t>(colour.green) << 8 |
        colour.blue;
    // Open addressing from a multiplicative hash; a full run of probes, or
    // a full store, measures the colour without keeping it.
    uint32_t slot = (key * 2654435761u) >> (32 - SlotBits);
    for (int probe = 0; probe < MaxProbes; ++probe, slot = (slot + 1) & (Slots - 1)) {
      if (keys_[slot] == key) return values_[places_[slot]];
      if (keys_[slot] == Empty) {
        if (values_.size() == Kept) break;
        keys_[slot] = key;
        places_[slot] = static_cast<uint32_t>(values_.size());
        Fill(colour, values_.emplace_back());
        return values_.back();
      }
    }
    Fill(colour, spare_);
    return spare_;
  }

 private:
  // The colours kept, and the slots to find them by, three in four of
  // them full at most. A picture of more distinct colours than are kept (a
  // photograph: nearly one a pixel) seldom shows one twice, so keeping them
  // all would buy little for the memory it takes; the measure of a colour
  // is the same kept or not.
  static constexpr size_t Kept = 24576;
  static constexpr int SlotBits = 15;
  static constexpr uint32_t Slots = 1u << SlotBits;
  static constexpr uint32_t Empty = 0xFFFFFFFF;
  static constexpr int MaxProbes = 16;
  // How many of the palette's colours are measured by CIEDE2000 itself.
  static constexpr int ExactlyMeasured = 6;

  Seen See(const Rgb8& colour) const {
    Seen seen;
    seen.linear = LinearFromRgb(colour.red, colour.green, colour.blue);
    if (grey_) {
      // The grey of the same OKLab lightness.
      const float l = OkLabFromLinear(seen.linear).l;
      const float v = l * l * l;
      seen.linear = {v, v, v};
    }
    if (metric_ == PerceptualMetric::Ciede2000) {
      // A grey's a and b are dropped below, so only its L is worked out.
      seen.lab = grey_ ? Lab{CieLightnessFromLinear(seen.linear), 0, 0} : CieLabFromLinear(seen.linear);
    } else {
      seen.lab = OkLabFromLinear(seen.linear);
      seen.lab = {100 * seen.lab.l, 100 * seen.lab.a, 100 * seen.lab.b};
    }
    if (grey_) seen.lab.a = seen.lab.b = 0;
    return seen;
  }

  void Fill(const Rgb8& colour, Measured& measured) const {
    const Seen seen = See(colour);
    measured.linear = seen.linear;
    measured.distances.fill(Infinite);
    if (metric_ == PerceptualMetric::Ciede2000) {
      // CIEDE2000 to the colours nearest by plain CIELAB distance, which
      // are the ones a cell's choice turns on; the others at their plain
      // distance, scaled as the farthest of those nearest is, so that their
      // order stays.
      std::array<float, Colours> plain{};
      std::array<uint8_t, Colours> order{};
      int count = 0;
      for (size_t c = 0; c < Colours; ++c) {
        if (!(allowed_ >> c & 1)) continue;
        plain[c] = LabDistance(seen.lab, palette_[c]);
        order[static_cast<size_t>(count++)] = static_cast<uint8_t>(c);
      }
      const int exact = std::min(count, ExactlyMeasured);
      // The `exact` nearest to the front, nearest first, by insertion: for
      // so few, far quicker than a heap. Of equally near colours the lower
      // stays in front.
      for (int i = 1; i < count; ++i) {
        const uint8_t c = order[static_cast<size_t>(i)];
        if (i >= exact && !(plain[c] < plain[order[static_cast<size_t>(exact - 1)]])) continue;
        int j = std::min(i, exact - 1);
        // Past the front, the colour replaces the farthest of the front.
        if (i >= exact) order[static_cast<size_t>(i)] = order[static_cast<size_t>(j)];
        for (; j > 0 && plain[c] < plain[order[static_cast<size_t>(j - 1)]]; --j)
          order[static_cast<size_t>(j)] = order[static_cast<size_t>(j - 1)];
        order[static_cast<size_t>(j)] = c;
      }
      uint16_t nearest = 0;
      for (int i = 0; i < exact; ++i) nearest |= static_cast<uint16_t>(1u << order[static_cast<size_t>(i)]);
      ciede2000_->Distances(seen.lab, nearest, measured.distances);
      if (exact == count) return;
      const uint8_t farthest = order[static_cast<size_t>(exact - 1)];
      const float scale =
          plain[farthest] > 0 ? measured.distances[farthest] / plain[farthest] : 1.0f;
      for (int i = exact; i < count; ++i) {
        const uint8_t c = order[static_cast<size_t>(i)];
        measured.distances[c] = plain[c] * scale;
      }
      return;
    }
    for (size_t c = 0; c < Colours; ++c)
      if (allowed_ >> c & 1) measured.distances[c] = LabDistance(seen.lab, palette_[c]);
  }

  PerceptualMetric metric_;
  bool grey_;
  uint16_t allowed_;
  std::array<Lab, Colours> palette_{};
  std::optional<Ciede2000Table> ciede2000_;
  std::vector<uint32_t> keys_;
  std::vector<uint32_t> places_;  // where each slot's colour is in values_
  std::vector<Measured> values_;
  Measured spare_;
};

// The lightness structure is compared on luma, as SSIM commonly is.
float Luma(const Rgb8& c) {
  return 0.299f * static_cast<float>(c.red) + 0.587f * static_cast<float>(c.green) +
         0.114f * static_cast<float>(c.blue);
}

// The colour the picture has at screen pixel (x, y); where it did not draw,
// the colour the panel shows there (in "Black & White" black unless white,
// as the hires picture shows it).
Rgb8 ScreenColour(const PanelPicture& panel, const BestOptions& options, int x, int y) {
  const auto at = static_cast<size_t>(y * PanelPictureWidth + x);
  if (panel.covered[at]) return panel.colours[at];
  uint8_t n = panel.shown[at] & 15;
  if (options.mode == ModeBlackWhite && n != White) n = Black;
  const auto& p = options.palette[n];
  return Rgb8{p[0], p[1], p[2]};
}

// The grid of `width` pixels a row, pixel x read from screen columns
// column(x) onwards; pixels left of `first` are not read and stay black.
template <typename Column>
Grid MakeGrid(const PanelPicture& panel, const BestOptions& options, int width, int first,
              Column column, std::span<const uint8_t> kept = {}) {
  Grid grid;
  grid.width = width;
  grid.span = PanelPictureWidth / width;
  grid.allowed = AllowedColours(options);
  for (size_t c = 0; c < Colours; ++c) {
    const auto& p = options.palette[c];
    grid.palette[c] = LinearFromRgb(p[0], p[1], p[2]);
    grid.palette_luma[c] = Luma(Rgb8{p[0], p[1], p[2]});
  }
  const auto count = static_cast<size_t>(width * PictureHeight);
  grid.source.assign(count, Linear{});
  grid.luma.assign(count, 0.0f);
  const size_t stride = kept.empty() ? Colours : kept.size();
  grid.error.assign(count * stride, 0.0f);
  grid.nearest.assign(count, Black);
  grid.fixed.assign(count, 1);
  Measure measure(options, grid.allowed);
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = first; x < width; ++x) {
      const size_t g = grid.At(x, y);
      Linear sum{};
      float luma = 0;
      std::array<float, Colours> all{};
      float* error = kept.empty() ? &grid.error[g * Colours] : all.data();
      bool covered = false;
      for (int k = 0; k < grid.span; ++k) {
        const int sx = std::clamp(column(x) + k, 0, PanelPictureWidth - 1);
        covered |= panel.covered[static_cast<size_t>(y * PanelPictureWidth + sx)] != 0;
        const Rgb8 colour = ScreenColour(panel, options, sx, y);
        luma += Luma(colour);
        const Measured& measured = measure.Of(colour);
        sum.red += measured.linear.red;
        sum.green += measured.linear.green;
        sum.blue += measured.linear.blue;
        for (size_t c = 0; c < Colours; ++c)
          error[c] = measured.distances[c] == Infinite ? Infinite : error[c] + measured.distances[c];
      }
      const auto span = static_cast<float>(grid.span);
      grid.source[g] = {sum.red / span, sum.green / span, sum.blue / span};
      grid.luma[g] = luma / span;
      if (kept.empty()) {
        grid.nearest[g] = static_cast<uint8_t>(std::min_element(error, error + Colours) - error);
      } else {
        float* own = &grid.error[g * stride];
        for (size_t i = 0; i < stride; ++i) own[i] = all[kept[i]];
        grid.nearest[g] = kept[static_cast<size_t>(std::min_element(own, own + stride) - own)];
      }
      grid.fixed[g] = covered ? 0 : 1;
    }
  }
  return grid;
}

// The colours each pixel may take (its cell's, or its cell row's) and the
// code it has: choices[g][codes[g]] is its colour.
struct Choices {
  std::vector<std::array<uint8_t, 4>> colours;
  std::vector<uint8_t> count;
  std::vector<uint8_t> codes;
  // For dithering: the error of each code's colour, once the colours are
  // chosen (see TakeErrors), `stride` of them a pixel: as many as the most
  // codes any pixel has.
  std::vector<float> errors;
  size_t stride = 4;
  // Or, where the dithering may change the colours themselves, each
  // pixel's errors for all 16 colours (`by_colour`), in steps of 1/128: half
  // the room of floats, and far finer than any choice turns on. The
  // largest value stands for a colour the treatment does not allow.
  std::vector<uint16_t> colour_errors;
  bool by_colour = false;
  static constexpr float ErrorStep = 1.0f / 128;
  static constexpr uint16_t Unusable = 0xFFFF;

  float ColourError(size_t g, uint8_t colour) const {
    const uint16_t e = colour_errors[g * Colours + colour];
    return e == Unusable ? Infinite : static_cast<float>(e) * ErrorStep;
  }
  float Error(size_t g, int code) const {
    if (by_colour) return ColourError(g, colours[g][static_cast<size_t>(code)]);
    return errors[g * stride + static_cast<size_t>(code)];
  }
};

// Each pixel's errors for the colours of its codes taken out of the grid,
// which lets its errors for all 16 colours go: dithering needs no others,
// and they are four times the size.
void TakeErrors(Grid& grid, Choices& choices) {
  choices.stride = 1;
  for (const uint8_t n : choices.count) choices.stride = std::max<size_t>(choices.stride, n);
  choices.errors.resize(choices.colours.size() * choices.stride);
  for (size_t g = 0; g < choices.colours.size(); ++g)
    for (size_t code = 0; code < choices.stride; ++code)
      choices.errors[g * choices.stride + code] = grid.Error(g, choices.colours[g][code]);
  Release(grid.error);
}

// The code of the nearest of a pixel's colours; of equally near ones the
// lowest code.
uint8_t NearestCode(const Grid& grid, size_t g, const std::array<uint8_t, 4>& colours, int count) {
  uint8_t best = 0;
  for (int code = 1; code < count; ++code)
    if (grid.Error(g, colours[static_cast<size_t>(code)]) < grid.Error(g, colours[best]))
      best = static_cast<uint8_t>(code);
  return best;
}

// A group of pixels whose colours are chosen together (a cell, or an FLI
// cell row): at most 32 of them, the colours nearest to one of them, and
// the error left when each takes its nearest colour.
constexpr size_t MaxGroup = 32;
struct Group {
  std::span<const size_t> pixels;
  uint16_t nearest = 0;
  float floor = 0;
};
Group MakeGroup(const Grid& grid, std::span<const size_t> pixels) {
  Group group{pixels};
  for (const size_t g : pixels) {
    group.nearest |= static_cast<uint16_t>(1u << grid.nearest[g]);
    group.floor += grid.Error(g, grid.nearest[g]);
  }
  return group;
}

// The colours searched for a group besides those `taken`: those nearest to
// one of its pixels, the most often nearest first when there are too many.
struct CandidateList {
  std::array<uint8_t, Colours> colours{};
  int count = 0;
};
CandidateList Candidates(const Grid& grid, const Group& group, uint16_t taken) {
  std::array<int, Colours> counts{};
  for (const size_t g : group.pixels) ++counts[grid.nearest[g]];
  CandidateList list;
  for (int c = 0; c < Colours; ++c)
    if (counts[static_cast<size_t>(c)] > 0 && !(taken >> c & 1) && grid.allowed >> c & 1)
      list.colours[static_cast<size_t>(list.count++)] = static_cast<uint8_t>(c);
  if (list.count > MaxCandidates) {
    std::stable_sort(list.colours.begin(), list.colours.begin() + list.count,
                     [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
    list.count = MaxCandidates;
  }
  return list;
}

// The error the best colours besides those `taken` leave in a group whose
// nearest colours they can all hold: every pixel then has its nearest.
bool NeedsNoSearch(const Group& group, uint16_t taken, int slots) {
  return std::popcount(static_cast<unsigned>(group.nearest & ~taken)) <= slots;
}

// The best `slots` colours for a group besides the colours `taken` (each
// pixel takes the nearest of all), and the error they leave. Places no
// pixel needs are given the colour nearest to the group as a whole, a
// partner for dithering.
struct Pick {
  std::array<uint8_t, 3> colours{};
  float error = Infinite;
};
Pick BestColours(const Grid& grid, const Group& group, uint16_t taken, int slots) {
  const std::span<const size_t> pixels = group.pixels;
  const CandidateList list = Candidates(grid, group, taken);
  // Each pixel's error with the colours taken alone.
  std::array<float, MaxGroup> base{};
  for (size_t i = 0; i < pixels.size(); ++i) {
    base[i] = Infinite;
    for (int c = 0; c < Colours; ++c)
      if (taken >> c & 1) base[i] = std::min(base[i], grid.Error(pixels[i], c));
  }
  auto error_of = [&](const uint8_t* colours, int n, float bound) {
    float sum = 0;
    for (size_t i = 0; i < pixels.size() && sum < bound; ++i) {
      float e = base[i];
      for (int k = 0; k < n; ++k) e = std::min(e, grid.Error(pixels[i], colours[k]));
      sum += e;
    }
    return sum;
  };
  Pick pick;
  const int n = list.count;
  if (n <= slots) {
    std::copy_n(list.colours.begin(), n, pick.colours.begin());
    pick.error = error_of(pick.colours.data(), n, Infinite);
    // The free places.
    uint16_t used = taken;
    for (int i = 0; i < n; ++i) used |= static_cast<uint16_t>(1u << list.colours[static_cast<size_t>(i)]);
    for (int place = n; place < slots; ++place) {
      int best = -1;
      float best_sum = Infinite;
      for (int c = 0; c < Colours; ++c) {
        if (used >> c & 1 || !(grid.allowed >> c & 1)) continue;
        float sum = 0;
        for (const size_t g : pixels) sum += grid.Error(g, c);
        if (sum < best_sum) {
          best_sum = sum;
          best = c;
        }
      }
      // With no colour left, a place repeats the first.
      const auto colour = static_cast<uint8_t>(best < 0 ? (place > 0 ? pick.colours[0] : Black) : best);
      pick.colours[static_cast<size_t>(place)] = colour;
      used |= static_cast<uint16_t>(1u << colour);
    }
    return pick;
  }
  // Each candidate's errors side by side, and for each pair the smaller of
  // the two and the colours taken, so that a third adds one minimum.
  const size_t count = pixels.size();
  std::array<std::array<float, MaxGroup>, MaxCandidates> own{};
  for (int i = 0; i < n; ++i)
    for (size_t p = 0; p < count; ++p)
      own[static_cast<size_t>(i)][p] = grid.Error(pixels[p], list.colours[static_cast<size_t>(i)]);
  std::array<float, MaxGroup> pair{};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const auto& a = own[static_cast<size_t>(i)];
      const auto& b = own[static_cast<size_t>(j)];
      float pair_sum = 0;
      for (size_t p = 0; p < count; ++p) {
        pair[p] = std::min(base[p], std::min(a[p], b[p]));
        pair_sum += pair[p];
      }
      const std::array<uint8_t, 2> colours{list.colours[static_cast<size_t>(i)],
                                           list.colours[static_cast<size_t>(j)]};
      if (slots == 2) {
        if (pair_sum < pick.error) pick = {{colours[0], colours[1], 0}, pair_sum};
        continue;
      }
      for (int k = j + 1; k < n; ++k) {
        const auto& c = own[static_cast<size_t>(k)];
        float sum = 0;
        for (size_t p = 0; p < count; ++p) sum += std::min(pair[p], c[p]);
        if (sum < pick.error) pick = {{colours[0], colours[1], list.colours[static_cast<size_t>(k)]}, sum};
      }
    }
  return pick;
}

// The 16 colours, the most frequent by `counts` first; equal counts keep
// colour order. Searches try colours in this order so that they can stop
// early.
std::array<uint8_t, Colours> ByCount(const std::array<int, Colours>& counts) {
  std::array<uint8_t, Colours> order{};
  for (size_t c = 0; c < Colours; ++c) order[c] = static_cast<uint8_t>(c);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
  return order;
}

// A row of an FLI cell: four pixels and two colours of its own, beside the
// background and the cell's colour-memory colour. For each set of its
// pixels (bit k for pixel k), the least error of those pixels when the
// row's own two colours serve them and no others, and those two colours
// (NoColour where one is not needed). Which set that is turns on the other
// two colours, so the row's best is found for any of them from these 16.
constexpr uint8_t NoColour = 0xFF;
struct FliRow {
  std::array<size_t, 4> pixels{};
  std::array<float, 16> served{};
  std::array<std::array<uint8_t, 2>, 16> colours{};
  std::array<float, Colours> whole{};  // each colour's error over the row
  uint16_t nearest = 0;
  float floor = 0;
};
// Each pixel's errors for the 16 colours.
using RowErrors = std::array<const float*, 4>;
FliRow MakeFliRow(const RowErrors& error_of) {
  FliRow row;
  // The error of each colour over each set, and the best colour of each.
  std::array<std::array<float, Colours>, 16> sums{};
  std::array<float, 16> one{};
  std::array<uint8_t, 16> one_colour{};
  one[0] = 0;
  one_colour[0] = NoColour;
  for (unsigned set = 1; set < 16; ++set) {
    const auto& rest = sums[set & (set - 1)];
    const float* error = error_of[static_cast<size_t>(std::countr_zero(set))];
    // A colour the treatment does not allow sums past the largest float,
    // to infinity, and is never the best.
    for (size_t c = 0; c < Colours; ++c) sums[set][c] = rest[c] + error[c];
    // The first of the smallest, found without branching on the floats.
    float best = sums[set][0];
    uint8_t best_colour = 0;
    for (size_t c = 1; c < Colours; ++c) {
      const bool less = sums[set][c] < best;
      best = less ? sums[set][c] : best;
      best_colour = less ? static_cast<uint8_t>(c) : best_colour;
    }
    one[set] = best;
    one_colour[set] = best < Infinite ? best_colour : NoColour;
  }
  row.whole = sums[15];
  for (unsigned set = 0; set < 16; ++set) {
    row.served[set] = one[set];
    row.colours[set] = {one_colour[set], NoColour};
    // Each split of the set in two, each half once.
    for (unsigned part = (set - 1) & set; part > 0; part = (part - 1) & set) {
      const unsigned other = set & ~part;
      if (part < other) continue;
      const float e = one[part] + one[other];
      if (e < row.served[set]) {
        row.served[set] = e;
        row.colours[set] = {one_colour[part], one_colour[other]};
      }
    }
  }
  return row;
}
RowErrors ErrorsOf(const Grid& grid, const std::array<size_t, 4>& pixels) {
  RowErrors error{};
  for (size_t k = 0; k < 4; ++k) error[k] = &grid.error[pixels[k] * Colours];
  return error;
}
FliRow MakeFliRow(const Grid& grid, const std::array<size_t, 4>& pixels) {
  FliRow row = MakeFliRow(ErrorsOf(grid, pixels));
  row.pixels = pixels;
  for (const size_t g : pixels) {
    row.nearest |= static_cast<uint16_t>(1u << grid.nearest[g]);
    row.floor += grid.Error(g, grid.nearest[g]);
  }
  return row;
}

// The set of a row's pixels its own colours serve best beside the colours
// beside the colours x and y, and the row's error.
struct RowPick {
  unsigned set = 0;
  float error = Infinite;
};
RowPick BestRow(const FliRow& row, const RowErrors& error, uint8_t x, uint8_t y) {
  std::array<float, 4> base{};
  float all = 0;
  for (size_t k = 0; k < 4; ++k) {
    base[k] = std::min(error[k][x], error[k][y]);
    all += base[k];
  }
  std::array<float, 16> own{};  // the base error of each set
  RowPick pick{0, all};
  for (unsigned set = 1; set < 16; ++set) {
    own[set] = own[set & (set - 1)] + base[static_cast<size_t>(std::countr_zero(set))];
    const float e = all - own[set] + row.served[set];
    if (e < pick.error) pick = {set, e};
  }
  return pick;
}

// Ordered dithering within each pixel's colours: where the picture's colour
// lies a share t of the way from its nearest colour to the next nearest, in
// linear light, the next is taken where the Bayer threshold lies below t.
void OrderDither(const Grid& grid, Choices& choices) {
  constexpr std::array<std::array<int, 4>, 4> Bayer = {{
      {0, 8, 2, 10},
      {12, 4, 14, 6},
      {3, 11, 1, 9},
      {15, 7, 13, 5},
  }};
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < grid.width; ++x) {
      const size_t g = grid.At(x, y);
      const auto& colours = choices.colours[g];
      const int count = choices.count[g];
      if (grid.fixed[g] || count < 2) continue;
      const uint8_t nearest = choices.codes[g];
      int second = -1;
      for (int code = 0; code < count; ++code) {
        if (colours[static_cast<size_t>(code)] == colours[nearest]) continue;
        if (second < 0 || choices.Error(g, code) < choices.Error(g, second))
          second = code;
      }
      if (second < 0) continue;
      const Linear& a = grid.palette[colours[nearest]];
      const Linear& b = grid.palette[colours[static_cast<size_t>(second)]];
      const Linear& s = grid.source[g];
      const float dr = b.red - a.red, dg = b.green - a.green, db = b.blue - a.blue;
      const float length = dr * dr + dg * dg + db * db;
      if (length <= 0) continue;
      const float t =
          ((s.red - a.red) * dr + (s.green - a.green) * dg + (s.blue - a.blue) * db) / length;
      const float threshold =
          (static_cast<float>(Bayer[static_cast<size_t>(y % 4)][static_cast<size_t>(x % 4)]) +
           0.5f) /
          16.0f;
      if (t > threshold) choices.codes[g] = static_cast<uint8_t>(second);
    }
}

using Matrix = std::array<std::array<float, 3>, 3>;
// A Gaussian of deviation `sigma` pixels, out to two deviations, which
// measured as well as three at half the work.
std::vector<float> Gaussian(float sigma) {
  const int radius = static_cast<int>(std::ceil(2 * sigma));
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
    kernel[static_cast<size_t>(i + radius)] = v;
    sum += v;
  }
  for (float& v : kernel) v /= sum;
  return kernel;
}

// The separable Gaussian of 1.5 screen pixels on a grid whose pixels are
// `span` screen pixels wide, and its taps side by side.
struct Kernel {
  std::vector<float> x, y;
  int rx = 0, ry = 0;
  std::vector<float> taps;  // (2 ry + 1) rows of (2 rx + 1)
  // The same, each once for every channel of a field, a row of them padded
  // with noughts to a whole number of four floats (`run` of them).
  std::vector<float> channel_taps;
  size_t run = 0;
  float Tap(int dx, int dy) const {
    return taps[static_cast<size_t>((dy + ry) * (2 * rx + 1) + dx + rx)];
  }
};
Kernel ViewingBlur(int span, size_t channels) {
  Kernel k;
  k.x = Gaussian(1.5f / static_cast<float>(span));
  k.y = Gaussian(1.5f);
  k.rx = static_cast<int>(k.x.size() / 2);
  k.ry = static_cast<int>(k.y.size() / 2);
  for (const float b : k.y)
    for (const float a : k.x) k.taps.push_back(a * b);
  const auto width = static_cast<size_t>(2 * k.rx + 1);
  k.run = (channels * width + 3) / 4 * 4;
  for (size_t row = 0; row < k.y.size(); ++row) {
    for (size_t i = 0; i < width; ++i)
      k.channel_taps.insert(k.channel_taps.end(), channels, k.taps[row * width + i]);
    k.channel_taps.insert(k.channel_taps.end(), k.run - channels * width, 0.0f);
  }
  return k;
}

// A field blurred by `k`, each of its `Channels` floats a pixel; beyond the
// edges counts as nothing. Each tap is added over the whole run of floats
// it reaches at once, in the same order for every pixel. Row y of the field
// is read (by `source_row(y)`, valid until it is next called) only when
// the blur first needs it, and the rows blurred across are kept only as
// long as the blur down needs them (2 ry + 1 of them); each blurred row is
// handed to `sink(y, row)` once no row still to be read needs it.
template <size_t Channels, typename Source, typename Sink>
void BlurRows(int width, int height, const Kernel& k, Source source_row, Sink sink) {
  const auto row = static_cast<size_t>(width) * Channels;
  const auto rows = static_cast<size_t>(2 * k.ry + 1);
  std::vector<float> across(rows * row), line(row);
  auto across_row = [&](int y) {
    return across.data() + static_cast<size_t>(y) % rows * row;
  };
  int ready = 0;  // the rows blurred across so far
  for (int y = 0; y < height; ++y) {
    for (; ready <= std::min(height - 1, y + k.ry); ++ready) {
      const float* source = source_row(ready);
      float* target = across_row(ready);
      std::fill(target, target + row, 0.0f);
      for (int d = -k.rx; d <= k.rx; ++d) {
        const float tap = k.x[static_cast<size_t>(d + k.rx)];
        // The pixels x whose neighbour x + d is in the row.
        const auto first = static_cast<size_t>(std::max(0, -d)) * Channels;
        const auto last = static_cast<size_t>(std::min(width, width - d)) * Channels;
        const float* shifted = source + d * static_cast<int>(Channels);
        for (size_t i = first; i < last; ++i) target[i] += tap * shifted[i];
      }
    }
    std::fill(line.begin(), line.end(), 0.0f);
    for (int d = std::max(-k.ry, -y); d <= std::min(k.ry, height - 1 - y); ++d) {
      const float tap = k.y[static_cast<size_t>(d + k.ry)];
      const float* source = across_row(y + d);
      for (size_t i = 0; i < row; ++i) line[i] += tap * source[i];
    }
    sink(y, line.data());
  }
}

// The field at `data` blurred in place: a row is written back once no row
// still to be blurred across reads it.
template <size_t Channels>
void BlurFloats(float* data, int width, int height, const Kernel& k) {
  const auto row = static_cast<size_t>(width) * Channels;
  BlurRows<Channels>(
      width, height, k, [&](int y) { return data + static_cast<size_t>(y) * row; },
      [&](int y, const float* line) { std::copy(line, line + row, data + static_cast<size_t>(y) * row); });
}

template <size_t Channels>
std::vector<std::array<float, Channels>> Blur(std::vector<std::array<float, Channels>> field,
                                              int width, int height, const Kernel& k) {
  static_assert(sizeof(std::array<float, Channels>) == Channels * sizeof(float));
  BlurFloats<Channels>(reinterpret_cast<float*>(field.data()), width, height, k);
  return field;
}

// How much the lightness structure (SSIM on luma, in windows of the viewing
// blur) changes when pixel p's luma moves by d, to first order in the
// window statistics: d * (linear + source_luma * by_source - shown_luma *
// by_shown) - d * d * square. Worked out for the picture as it stands.
struct StructureSlope {
  std::vector<std::array<float, 4>> terms;  // linear, by_source, by_shown, square
};
StructureSlope Structure(const Grid& grid, const Choices& choices, const Kernel& k) {
  constexpr float C1 = (0.01f * 255) * (0.01f * 255), C2 = (0.03f * 255) * (0.03f * 255);
  const int width = grid.width, height = PictureHeight;
  // The window statistics (means, squares and product of the picture's and
  // the shown luma) are made a row at a time as the blur reads them, and
  // turned into the terms as soon as they are blurred.
  std::vector<float> moments(static_cast<size_t>(width) * 5);
  std::vector<std::array<float, 4>> fields(grid.luma.size());
  auto moments_row = [&](int y) {
    for (int x = 0; x < width; ++x) {
      const size_t g = grid.At(x, y);
      const float s = grid.luma[g], r = grid.palette_luma[choices.colours[g][choices.codes[g]]];
      const std::array<float, 5> m{s, r, s * s, r * r, s * r};
      std::copy(m.begin(), m.end(), moments.begin() + 5 * x);
    }
    return moments.data();
  };
  auto to_fields = [&](int y, const float* local) {
    for (int x = 0; x < width; ++x, local += 5) {
      const float ms = local[0], mr = local[1];
      const float vs = local[2] - ms * ms, vr = local[3] - mr * mr, cv = local[4] - ms * mr;
      const float den_l = ms * ms + mr * mr + C1, den_c = vs + vr + C2;
      const float l = (2 * ms * mr + C1) / den_l, cs = (2 * cv + C2) / den_c;
      fields[grid.At(x, y)] = {
          2 * cs * (ms - l * mr) / den_l - 2 * l / den_c * ms + 2 * l * cs / den_c * mr,
          2 * l / den_c, 2 * l * cs / den_c, l * cs / den_c};
    }
  };
  BlurRows<5>(width, height, k, moments_row, to_fields);
  return {Blur(std::move(fields), width, height, k)};
}

// The sum over rows of a window of `Run` floats a row (the pixels of each
// row side by side, `N` channels each, and past them as many floats as
// make up a whole number of four, whose taps are nought) times the taps of
// each row, added up channel by channel. Of a length known here, so that it
// is compiled to whole vector steps.
template <size_t Run, size_t N>
std::array<float, N> WindowSum(const float* first, size_t stride, const float* taps, int rows) {
  std::array<float, Run> sums{};
  for (int r = 0; r < rows; ++r) {
    const float* p = first + static_cast<size_t>(r) * stride;
    const float* t = taps + static_cast<size_t>(r) * Run;
    for (size_t j = 0; j < Run; ++j) sums[j] += t[j] * p[j];
  }
  std::array<float, N> sum{};
  for (size_t j = 0; j + N <= Run; j += N)
    for (size_t c = 0; c < N; ++c) sum[c] += sums[j + c];
  return sum;
}

// How error dithering may change the colours a cell shares as it goes: each
// cell's three colours beside the background (Koala), or each cell row's own
// two and the cell's colour-memory one (FLI); cells marked `held` keep theirs.
struct SharedColours {
  bool by_row = false;
  std::vector<uint8_t> held;  // one a cell
};

// Error dithering: each pixel may switch to another of its colours where
// that lowers its own difference, plus `weight` times the difference of the
// picture blurred by 1.5 screen pixels in linear light and measured in
// OKLab (to first order, by its slope at the blurred original), less
// `structure` times the SSIM of its lightness.
//
// With `shared`, each cell's colours are chosen again in the last pass, by
// the same measure, when the scan first reaches the cell: the colours that
// let its pixels lower it most, each pixel taking the best of them. A
// cell's colours then follow the dithering the first pass made, which may
// want a partner between two colours more than a second colour near the
// first. (Choosing them in every pass measured no better, at more work.)
//
// The fields have `N` channels: three, or, where every colour is a grey
// (grey scale, black and white), one, since every difference then lies
// along the grey.
template <size_t N>
void ErrorDitherIn(Grid& grid, Choices& choices, float weight, float structure,
                   const SharedColours* shared) {
  const int width = grid.width, height = PictureHeight;
  const Kernel k = ViewingBlur(grid.span, N);
  const auto count = static_cast<size_t>(width * height);
  using Vec = std::array<float, N>;
  auto vec = [](const Linear& c) {
    if constexpr (N == 3) return Vec{c.red, c.green, c.blue};
    else return Vec{(c.red + c.green + c.blue) / 3};
  };
  std::array<Vec, Colours> colour{};
  for (size_t c = 0; c < Colours; ++c) colour[c] = vec(grid.palette[c]);

  // Each picture-sized field is let go as soon as it is done with, so that
  // the next one can take its place.
  std::vector<Vec> blurred_source(count), difference(count);
  for (size_t g = 0; g < count; ++g) {
    difference[g] = colour[choices.colours[g][choices.codes[g]]];
    blurred_source[g] = vec(grid.source[g]);
  }
  // Nothing after the dithering looks at the picture's colours or at its
  // nearest colours.
  Release(grid.source);
  Release(grid.nearest);
  blurred_source = Blur(std::move(blurred_source), width, height, k);
  difference = Blur(std::move(difference), width, height, k);
  // metric = slope' slope: the squared OKLab distance of a linear change.
  // It is symmetric, so only its upper triangle is kept, row by row: xx,
  // xy, xz, yy, yz, zz; along the grey, the sum of all nine.
  using Symmetric = std::array<float, N == 3 ? 6 : 1>;
  std::vector<Symmetric> metric(count);
  for (size_t g = 0; g < count; ++g) {
    for (size_t i = 0; i < N; ++i) difference[g][i] -= blurred_source[g][i];
    const Vec& b = blurred_source[g];
    if constexpr (N == 3) {
      const Matrix slope = OkLabSlope({b[0], b[1], b[2]});
      size_t e = 0;
      for (size_t i = 0; i < 3; ++i)
        for (size_t j = i; j < 3; ++j)
          metric[g][e++] = 1e4f * (slope[0][i] * slope[0][j] + slope[1][i] * slope[1][j] +
                                   slope[2][i] * slope[2][j]);
    } else {
      const Matrix slope = OkLabSlope({b[0], b[0], b[0]});
      float sum = 0;
      for (const auto& row : slope) {
        const float along = row[0] + row[1] + row[2];
        sum += along * along;
      }
      metric[g][0] = 1e4f * sum;
    }
  }
  Release(blurred_source);
  float kernel_square = 0;
  for (const float t : k.taps) kernel_square += t * t;
  const auto span = static_cast<float>(grid.span);
  auto times = [](const Symmetric& m, const Vec& v) {
    if constexpr (N == 3)
      return Vec{m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
                  m[1] * v[0] + m[3] * v[1] + m[4] * v[2],
                  m[2] * v[0] + m[4] * v[1] + m[5] * v[2]};
    else
      return Vec{m[0] * v[0]};
  };
  auto dot = [](const Vec& a, const Vec& b) {
    float sum = 0;
    for (size_t i = 0; i < N; ++i) sum += a[i] * b[i];
    return sum;
  };
  auto minus = [](const Vec& a, const Vec& b) {
    Vec d{};
    for (size_t i = 0; i < N; ++i) d[i] = a[i] - b[i];
    return d;
  };

  constexpr int Passes = 2;
  // Blurred differences below this (in OKLab hundredths) count as this, so
  // that a flat, well-matched area does not weigh without bound.
  constexpr float Floor = 0.5f;
  std::vector<float> scale(count);  // the metric over twice the distance
  // scale * metric * difference, and past the end the pixels a padded
  // window row reads (their taps are nought).
  const size_t padding = (k.run - N * static_cast<size_t>(2 * k.rx + 1) + N - 1) / N;
  std::vector<Vec> pulled(count + padding);
  StructureSlope slope;

  // The slope of the blurred difference at pixel (x, y): the pull of every
  // pixel its blur reaches, weighed by the blur.
  auto gradient_at = [&](int x, int y) {
    const int y0 = std::max(-k.ry, -y), y1 = std::min(k.ry, height - 1 - y);
    const int x0 = std::max(-k.rx, -x), x1 = std::min(k.rx, width - 1 - x);
    Vec gradient{};
    if (x0 == -k.rx && x1 == k.rx && (k.run == 8 || k.run == 16 || k.run == 24)) {
      // The whole width of the window: each of its rows is one run of
      // floats, taken against the taps spread over the channels. The field
      // has pixels more at its end for the padding to read.
      const float* first = pulled[grid.At(x - k.rx, y + y0)].data();
      const float* taps = &k.channel_taps[static_cast<size_t>(y0 + k.ry) * k.run];
      const auto stride = N * static_cast<size_t>(width);
      const int rows = y1 - y0 + 1;
      gradient = k.run == 8    ? WindowSum<8, N>(first, stride, taps, rows)
                 : k.run == 16 ? WindowSum<16, N>(first, stride, taps, rows)
                               : WindowSum<24, N>(first, stride, taps, rows);
    } else {
      for (int dy = y0; dy <= y1; ++dy)
        for (int dx = x0; dx <= x1; ++dx) {
          const float t = k.Tap(dx, dy);
          const Vec& p = pulled[grid.At(x + dx, y + dy)];
          for (size_t i = 0; i < N; ++i) gradient[i] += t * p[i];
        }
    }
    return gradient;
  };
  // How much the measure changes when pixel g, now `from`, takes `to`.
  auto change = [&](size_t g, const Vec& gradient, uint8_t from, uint8_t to, float own_error,
                    float to_error) {
    const Vec step = minus(colour[to], colour[from]);
    const float blurred =
        2 * dot(step, gradient) + kernel_square * scale[g] * dot(step, times(metric[g], step));
    const std::array<float, 4>& ssim = slope.terms[g];
    const float ssim_linear =
        ssim[0] + grid.luma[g] * ssim[1] - grid.palette_luma[from] * ssim[2];
    const float d = grid.palette_luma[to] - grid.palette_luma[from];
    const float ssim_change = d * ssim_linear - d * d * ssim[3];
    return to_error - own_error + span * (weight * blurred - structure * ssim_change);
  };
  // Pixel (x, y) changes from colour `from` to `to`: the blurred
  // difference it reaches moves with it.
  auto move = [&](int x, int y, uint8_t from, uint8_t to) {
    const Vec step = minus(colour[to], colour[from]);
    const int y0 = std::max(-k.ry, -y), y1 = std::min(k.ry, height - 1 - y);
    const int x0 = std::max(-k.rx, -x), x1 = std::min(k.rx, width - 1 - x);
    for (int dy = y0; dy <= y1; ++dy)
      for (int dx = x0; dx <= x1; ++dx) {
        const float t = k.Tap(dx, dy);
        const size_t q = grid.At(x + dx, y + dy);
        Vec& dq = difference[q];
        for (size_t i = 0; i < N; ++i) dq[i] += t * step[i];
        const Vec m = times(metric[q], dq);
        for (size_t i = 0; i < N; ++i) pulled[q][i] = scale[q] * m[i];
      }
  };

  constexpr int CellWidth = 4;
  constexpr size_t CellPixels = static_cast<size_t>(CellWidth * CellHeight);
  const int cell_columns = width / CellWidth;
  // Each pixel of a cell: what the measure would change by for each of the
  // 16 colours, from the colour it has.
  using Costs = std::array<float, Colours>;
  std::array<Costs, CellPixels> costs{};
  std::array<size_t, CellPixels> cell_pixels{};
  // The palette side by side, a channel at a time, for the loops over it.
  std::array<std::array<float, Colours>, N> channel{};
  for (size_t c = 0; c < Colours; ++c)
    for (size_t i = 0; i < N; ++i) channel[i][c] = colour[c][i];
  // What the measure would change by if pixel (x, y) took each of the 16
  // colours instead of its own, as change() works it out; a pixel with no
  // picture under it counts its own difference alone.
  auto pixel_costs = [&](int x, int y, size_t g, Costs& cost) {
    const uint8_t from = choices.colours[g][choices.codes[g]];
    std::array<float, Colours> errors{};
    for (size_t c = 0; c < Colours; ++c) errors[c] = choices.ColourError(g, static_cast<uint8_t>(c));
    const float own = errors[from];
    if (grid.fixed[g]) {
      for (size_t c = 0; c < Colours; ++c) cost[c] = errors[c] - own;
      return;
    }
    const Vec gradient = gradient_at(x, y);
    const Vec& now = colour[from];
    const Symmetric& m = metric[g];
    const float self = kernel_square * scale[g];
    const std::array<float, 4>& ssim = slope.terms[g];
    const float luma = grid.palette_luma[from];
    const float ssim_linear = ssim[0] + grid.luma[g] * ssim[1] - luma * ssim[2];
    for (size_t c = 0; c < Colours; ++c) {
      float blurred = 0;
      if constexpr (N == 3) {
        const float r = channel[0][c] - now[0], gr = channel[1][c] - now[1],
                    b = channel[2][c] - now[2];
        blurred = 2 * (r * gradient[0] + gr * gradient[1] + b * gradient[2]) +
                  self * (m[0] * r * r + m[3] * gr * gr + m[5] * b * b +
                          2 * (m[1] * r * gr + m[2] * r * b + m[4] * gr * b));
      } else {
        const float v = channel[0][c] - now[0];
        blurred = 2 * v * gradient[0] + self * m[0] * v * v;
      }
      const float d = grid.palette_luma[c] - luma;
      const float ssim_change = d * ssim_linear - d * d * ssim[3];
      cost[c] = errors[c] - own + span * (weight * blurred - structure * ssim_change);
    }
  };
  auto cell_costs = [&](int cell) {
    const int cx = cell % cell_columns * CellWidth, cy = cell / cell_columns * CellHeight;
    for (int r = 0; r < CellHeight; ++r)
      for (int c = 0; c < CellWidth; ++c) {
        const size_t i = static_cast<size_t>(r * CellWidth + c);
        const int x = cx + c, y = cy + r;
        cell_pixels[i] = grid.At(x, y);
        pixel_costs(x, y, cell_pixels[i], costs[i]);
      }
  };
  // Whether each pixel of the cell already has, among its colours, the one
  // that would lower the measure most: then no other colours can do
  // better, and the search is skipped.
  auto settled = [&]() {
    for (size_t i = 0; i < CellPixels; ++i) {
      const Costs& cost = costs[i];
      const float least = *std::min_element(cost.begin(), cost.end());
      bool has = false;
      for (const uint8_t c : choices.colours[cell_pixels[i]]) has |= cost[c] <= least;
      if (!has) return false;
    }
    return true;
  };
  // The measure's change, to first order, when every pixel of the cell
  // takes its best of `colours`.
  auto cell_total = [&](const std::array<uint8_t, 4>& colours, size_t first, size_t last) {
    float total = 0;
    for (size_t i = first; i < last; ++i) {
      float best = Infinite;
      for (const uint8_t c : colours) best = std::min(best, costs[i][c]);
      total += best;
    }
    return total;
  };
  // Gives the cell's pixels their new colours; a pixel whose colour is
  // gone takes the best of the new ones, measured as it now stands.
  auto give = [&](int cell, size_t first, size_t last, const std::array<uint8_t, 4>& colours) {
    const int cx = cell % cell_columns * CellWidth, cy = cell / cell_columns * CellHeight;
    for (size_t i = first; i < last; ++i) {
      const size_t g = cell_pixels[i];
      const int x = cx + static_cast<int>(i % CellWidth), y = cy + static_cast<int>(i / CellWidth);
      const uint8_t from = choices.colours[g][choices.codes[g]];
      int code = -1;
      for (int c = 0; c < 4 && code < 0; ++c)
        if (colours[static_cast<size_t>(c)] == from) code = c;
      if (code < 0) {
        Costs now{};
        pixel_costs(x, y, g, now);
        code = 0;
        for (int c = 1; c < 4; ++c)
          if (now[colours[static_cast<size_t>(c)]] < now[colours[static_cast<size_t>(code)]]) code = c;
        move(x, y, from, colours[static_cast<size_t>(code)]);
      }
      choices.colours[g] = colours;
      choices.count[g] = 4;
      choices.codes[g] = static_cast<uint8_t>(code);
    }
  };
  auto rechoose_koala = [&](int cell) {
    cell_costs(cell);
    if (settled()) return;
    const std::array<uint8_t, 4> old = choices.colours[cell_pixels[0]];
    const uint8_t background = old[0];
    // The colours searched: those best for some pixel, and the cell's own.
    std::array<int, Colours> wanted{};
    for (size_t i = 0; i < CellPixels; ++i) {
      size_t best = background;
      for (size_t c = 0; c < Colours; ++c)
        if (c != background && costs[i][c] < costs[i][best]) best = c;
      if (best != background) ++wanted[best];
    }
    for (size_t place = 1; place < 4; ++place) wanted[old[place]] += 1000;
    wanted[background] = 0;
    const std::array<uint8_t, Colours> order = ByCount(wanted);
    int n = 0;
    while (n < MaxCandidates + 1 && n < Colours && wanted[order[static_cast<size_t>(n)]] > 0) ++n;
    const float now = cell_total(old, 0, CellPixels);
    float best = now;
    std::array<uint8_t, 4> chosen = old;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        for (int c = b + 1; c < n; ++c) {
          const std::array<uint8_t, 4> colours{background, order[static_cast<size_t>(a)],
                                               order[static_cast<size_t>(b)],
                                               order[static_cast<size_t>(c)]};
          const float total = cell_total(colours, 0, CellPixels);
          if (total < best) {
            best = total;
            chosen = colours;
          }
        }
    if (!(best < now - 1e-3f)) return;
    // Colours that stay keep their places.
    std::array<uint8_t, 4> result{background, NoColour, NoColour, NoColour};
    std::array<bool, 4> used{true, false, false, false};
    for (size_t place = 1; place < 4; ++place)
      for (size_t c = 1; c < 4; ++c)
        if (!used[c] && chosen[c] == old[place]) {
          result[place] = chosen[c];
          used[c] = true;
          break;
        }
    for (size_t place = 1; place < 4; ++place)
      if (result[place] == NoColour)
        for (size_t c = 1; c < 4; ++c)
          if (!used[c]) {
            result[place] = chosen[c];
            used[c] = true;
            break;
          }
    give(cell, 0, CellPixels, result);
  };

  auto rechoose_fli = [&](int cell) {
    cell_costs(cell);
    if (settled()) return;
    const uint8_t background = choices.colours[cell_pixels[0]][0];
    std::array<FliRow, CellHeight> rows;
    std::array<RowErrors, CellHeight> errors{};
    float now = 0;
    for (size_t r = 0; r < CellHeight; ++r) {
      for (size_t c = 0; c < 4; ++c) errors[r][c] = costs[r * CellWidth + c].data();
      rows[r] = MakeFliRow(errors[r]);
      now += cell_total(choices.colours[cell_pixels[r * CellWidth]], r * CellWidth, (r + 1) * CellWidth);
    }
    // The colour-memory colours searched: the cell's own, and each that is
    // the best for some pixel.
    auto searched = static_cast<uint16_t>(1u << choices.colours[cell_pixels[0]][3]);
    for (const Costs& cost : costs)
      searched |= static_cast<uint16_t>(1u << (std::min_element(cost.begin(), cost.end()) - cost.begin()));
    float best = now;
    int best_memory = -1;
    for (int colour = 0; colour < Colours; ++colour) {
      if (!(searched >> colour & 1) || !(grid.allowed >> colour & 1)) continue;
      float total = 0;
      // Changes may be gains, below nought, so no colour stops early.
      for (size_t r = 0; r < CellHeight; ++r)
        total += BestRow(rows[r], errors[r], background, static_cast<uint8_t>(colour)).error;
      if (total < best) {
        best = total;
        best_memory = colour;
      }
    }
    if (best_memory < 0 || !(best < now - 1e-3f)) return;
    const auto colour = static_cast<uint8_t>(best_memory);
    for (size_t r = 0; r < CellHeight; ++r) {
      const std::array<uint8_t, 4> old = choices.colours[cell_pixels[r * CellWidth]];
      const RowPick pick = BestRow(rows[r], errors[r], background, colour);
      std::array<uint8_t, 2> own = rows[r].colours[pick.set];
      // A place no pixel needs keeps its old colour, or one of the old
      // pair in the other's place, as a partner for dithering.
      if (own[0] == NoColour) own = {old[1], old[2]};
      else if (own[1] == NoColour) own[1] = own[0] == old[1] ? old[2] : old[1];
      if (own[1] == old[1] || own[0] == old[2]) std::swap(own[0], own[1]);
      give(cell, r * CellWidth, (r + 1) * CellWidth, {background, own[0], own[1], colour});
    }
  };

  std::vector<uint8_t> entered;
  for (int pass = 0; pass < Passes; ++pass) {
    for (size_t g = 0; g < count; ++g) {
      const float distance = std::sqrt(std::max(0.0f, dot(difference[g], times(metric[g], difference[g]))));
      scale[g] = 1.0f / (2 * std::max(distance, Floor));
      const Vec m = times(metric[g], difference[g]);
      for (size_t i = 0; i < N; ++i) pulled[g][i] = scale[g] * m[i];
    }
    // The previous pass's slope goes before the next is made in its place.
    Release(slope.terms);
    slope = Structure(grid, choices, k);
    const bool choosing = shared && pass == Passes - 1;
    if (choosing) entered.assign(shared->held.size(), 0);
    for (int y = 0; y < height; ++y) {
      const bool leftward = y % 2 == 1;
      for (int i = 0; i < width; ++i) {
        const int x = leftward ? width - 1 - i : i;
        const size_t g = grid.At(x, y);
        if (choosing) {
          const auto cell = static_cast<size_t>(y / CellHeight * cell_columns + x / CellWidth);
          if (!entered[cell]) {
            entered[cell] = 1;
            if (!shared->held[cell]) {
              if (shared->by_row) rechoose_fli(static_cast<int>(cell));
              else rechoose_koala(static_cast<int>(cell));
            }
          }
        }
        const int n = choices.count[g];
        if (grid.fixed[g] || n < 2) continue;
        const Vec gradient = gradient_at(x, y);
        const auto& colours = choices.colours[g];
        const uint8_t current = choices.codes[g];
        const float own = choices.Error(g, current);
        float best = -1e-4f;
        int best_code = -1;
        for (int code = 0; code < n; ++code) {
          const uint8_t colour = colours[static_cast<size_t>(code)];
          if (colour == colours[current]) continue;
          const float e = change(g, gradient, colours[current], colour, own, choices.Error(g, code));
          if (e < best) {
            best = e;
            best_code = code;
          }
        }
        if (best_code < 0) continue;
        move(x, y, colours[current], colours[static_cast<size_t>(best_code)]);
        choices.codes[g] = static_cast<uint8_t>(best_code);
      }
    }
  }
}

void ErrorDither(Grid& grid, Choices& choices, float weight, float structure, bool grey,
                 const SharedColours* shared) {
  if (grey)
    ErrorDitherIn<1>(grid, choices, weight, structure, shared);
  else
    ErrorDitherIn<3>(grid, choices, weight, structure, shared);
}

void DitherTaken(Grid& grid, const BestOptions& options, Choices& choices,
                 const SharedColours* shared = nullptr) {
  if (options.dither == DitherMethod::Ordered) OrderDither(grid, choices);
  if (options.dither == DitherMethod::Error) {
    const DitherWeights& w = shared ? options.cell_weights : options.hires_weights;
    ErrorDither(grid, choices, w.blur, w.structure, options.mode != ModeColour, shared);
  }
}

// Dithers; error dithering given `shared` may choose the cells' colours
// again, and so keeps every pixel's errors for all 16 colours.
void Dither(Grid& grid, const BestOptions& options, Choices& choices,
            const SharedColours* shared) {
  if (shared && options.dither == DitherMethod::Error) {
    choices.colour_errors.resize(grid.error.size());
    constexpr float Largest = static_cast<float>(Choices::Unusable - 1) * Choices::ErrorStep;
    for (size_t i = 0; i < grid.error.size(); ++i) {
      const float e = grid.error[i];
      choices.colour_errors[i] =
          e == Infinite || std::isinf(e)
              ? Choices::Unusable
              : static_cast<uint16_t>(std::min(e, Largest) / Choices::ErrorStep + 0.5f);
    }
    Release(grid.error);
    choices.by_colour = true;
  } else {
    TakeErrors(grid, choices);
    shared = nullptr;
  }
  DitherTaken(grid, options, choices, shared);
}

// Gives the pixels of `group` the four colours of their cell (row) and
// the nearest of them.
void Offer(const Grid& grid, const Group& group, const std::array<uint8_t, 4>& colours,
           Choices& choices) {
  for (const size_t g : group.pixels) {
    choices.colours[g] = colours;
    choices.count[g] = 4;
    choices.codes[g] = NearestCode(grid, g, colours, 4);
  }
}

// Dithers, then puts every multicolour pixel's code into `bitmap` (Koala's
// or FLI's, 8,000 bytes from its start).
void DitherIntoBitmap(Grid& grid, const BestOptions& options, Choices& choices,
                      const SharedColours& shared, uint8_t* bitmap) {
  Dither(grid, options, choices, &shared);
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = 0; m < MulticolourWidth; ++m) {
      uint8_t& byte = bitmap[BitmapOffset(2 * m, y)];
      byte = WithMulticolourCode(byte, m, choices.codes[grid.At(m, y)]);
    }
}

Choices EmptyChoices(const Grid& grid) {
  Choices choices;
  const size_t count = grid.source.size();
  choices.colours.assign(count, {Black, Black, Black, Black});
  choices.count.assign(count, 1);
  choices.codes.assign(count, 0);
  return choices;
}

// The error of an FLI row beside the background and colour `colour`.
float RowError(const Grid& grid, const FliRow& row, uint8_t background, uint8_t colour) {
  // Every pixel has its nearest colour when at most two of them are
  // neither the background nor `colour` (each step clears one).
  unsigned others = row.nearest & ~(1u << background | 1u << colour);
  others &= others - 1;
  others &= others - 1;
  if (others == 0) return row.floor;
  return BestRow(row, ErrorsOf(grid, row.pixels), background, colour).error;
}

// The colour-memory colour that leaves a cell's rows the least error
// beside `background`, and that error; colours that cannot do better than
// `bound` stop early.
struct CellPick {
  uint8_t colour = 0;
  float error = Infinite;
};
CellPick BestCellColour(const Grid& grid, std::span<const FliRow> rows, uint8_t background,
                        float bound) {
  // The colours most often nearest in the cell first, so that the others
  // stop early; none can leave less than every pixel's nearest does.
  std::array<int, Colours> counts{};
  float floor = 0;
  for (const FliRow& row : rows) {
    floor += row.floor;
    for (const size_t g : row.pixels) ++counts[grid.nearest[g]];
  }
  const std::array<uint8_t, Colours> order = ByCount(counts);
  CellPick pick{background, bound};
  for (const uint8_t colour : order) {
    if (!(grid.allowed >> colour & 1) || colour == background) continue;
    float total = 0;
    for (size_t r = 0; r < rows.size() && total < pick.error; ++r)
      total += RowError(grid, rows[r], background, colour);
    if (total < pick.error) pick = {colour, total};
    if (pick.error <= floor) break;
  }
  return pick;
}

// The error of a blank cell: every pixel in the background.
float BlankError(const Grid& grid, std::span<const FliRow> rows, uint8_t background) {
  float total = 0;
  for (const FliRow& row : rows)
    for (const size_t g : row.pixels) total += grid.Error(g, background);
  return total;
}

// A row's own two colours beside the background and `colour`; a place no pixel
// needs holds the colour nearest to the row as a whole, a partner for
// dithering.
std::array<uint8_t, 2> RowColours(const Grid& grid, const FliRow& row, uint8_t background,
                                  uint8_t colour) {
  const RowPick pick = BestRow(row, ErrorsOf(grid, row.pixels), background, colour);
  std::array<uint8_t, 2> colours = row.colours[pick.set];
  auto used = static_cast<uint16_t>(1u << background | 1u << colour);
  for (const uint8_t c : colours)
    if (c != NoColour) used |= static_cast<uint16_t>(1u << c);
  for (uint8_t& c : colours) {
    if (c != NoColour) continue;
    float best = Infinite;
    for (int k = 0; k < Colours; ++k)
      if (!(used >> k & 1) && grid.allowed >> k & 1 && row.whole[static_cast<size_t>(k)] < best) {
        best = row.whole[static_cast<size_t>(k)];
        c = static_cast<uint8_t>(k);
      }
    // With no colour left, a place repeats the background.
    if (c == NoColour) c = background;
    used |= static_cast<uint16_t>(1u << c);
  }
  return colours;
}

}  // namespace

BestOptions CurrentBestOptions() {
  BestOptions options;
  options.palette = CommodoreColours(App.Palette);
  options.mode = App.ConversionMode;
  options.dither = App.Dither;
  return options;
}

MulticolourPicture BestMulticolour(const PanelPicture& panel, const BestOptions& options) {
  constexpr int CellWidth = 4;
  Grid grid = MakeGrid(panel, options, MulticolourWidth, 0, [](int m) { return 2 * m; });
  std::vector<size_t> order;  // the pixels cell by cell
  order.reserve(static_cast<size_t>(CellCount) * MaxGroup);
  for (int row = 0; row < CellRows; ++row)
    for (int column = 0; column < CellColumns; ++column)
      for (int r = 0; r < CellHeight; ++r)
        for (int k = 0; k < CellWidth; ++k)
          order.push_back(grid.At(column * CellWidth + k, row * CellHeight + r));
  std::vector<Group> cells;
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n)
    cells.push_back(MakeGroup(grid, std::span(order).subspan(n * MaxGroup, MaxGroup)));

  // Every background in turn, each with every cell's best colours; the
  // most often nearest first, so that the others can stop early. A cell
  // whose nearest colours all fit beside the background needs no search.
  std::array<int, Colours> counts{};
  for (const uint8_t c : grid.nearest) ++counts[c];
  const std::array<uint8_t, Colours> backgrounds = ByCount(counts);
  MulticolourPicture picture;
  float best_total = Infinite;
  for (const uint8_t background : backgrounds) {
    // A colour that is no pixel's nearest is left out.
    if (!(grid.allowed >> background & 1) || counts[background] == 0) continue;
    const auto taken = static_cast<uint16_t>(1u << background);
    float total = 0;
    for (size_t n = 0; n < cells.size() && total < best_total; ++n)
      total += NeedsNoSearch(cells[n], taken, 3) ? cells[n].floor
                                                 : BestColours(grid, cells[n], taken, 3).error;
    if (total < best_total) {
      best_total = total;
      picture.background = background;
    }
  }

  Choices choices = EmptyChoices(grid);
  for (size_t n = 0; n < cells.size(); ++n) {
    const Pick pick =
        BestColours(grid, cells[n], static_cast<uint16_t>(1u << picture.background), 3);
    Offer(grid, cells[n], {picture.background, pick.colours[0], pick.colours[1], pick.colours[2]},
          choices);
  }
  Release(cells);
  Release(order);
  const SharedColours shared{false, std::vector<uint8_t>(static_cast<size_t>(CellCount), 0)};
  DitherIntoBitmap(grid, options, choices, shared, picture.bitmap.data());
  // The cells' colours as the dithering left them.
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n) {
    const int column = static_cast<int>(n % CellColumns), row = static_cast<int>(n / CellColumns);
    const auto& colours = choices.colours[grid.At(column * CellWidth, row * CellHeight)];
    picture.screen[n] = static_cast<uint8_t>(colours[1] << 4 | colours[2]);
    picture.colour[n] = colours[3];
  }
  return picture;
}

FliFileImage BestFli(const PanelPicture& panel, int offset, const BestOptions& options) {
  constexpr int CellWidth = 4;
  constexpr int FirstColumn = FliBlackPixels / CellWidth;
  // The blank columns are read too: they show the background, which is
  // chosen with them in view.
  Grid grid = MakeGrid(panel, options, MulticolourWidth, 0, [offset](int m) {
    return FliReadX(m, offset) - PanelLeft;
  });
  std::vector<FliRow> rows;
  rows.reserve(static_cast<size_t>(CellCount * CellHeight));
  for (int row = 0; row < CellRows; ++row)
    for (int column = 0; column < CellColumns; ++column)
      for (int r = 0; r < CellHeight; ++r) {
        std::array<size_t, CellWidth> pixels{};
        for (size_t k = 0; k < CellWidth; ++k)
          pixels[k] = grid.At(column * CellWidth + static_cast<int>(k), row * CellHeight + r);
        rows.push_back(MakeFliRow(grid, pixels));
      }
  auto cell_rows = [&](size_t n) { return std::span(rows).subspan(n * CellHeight, CellHeight); };
  auto blank = [](size_t n) { return static_cast<int>(n % CellColumns) < FirstColumn; };

  // Every background in turn, the most often nearest first so that the
  // others can stop early; each cell with its best colour-memory colour.
  std::array<int, Colours> counts{};
  for (const uint8_t c : grid.nearest) ++counts[c];
  const std::array<uint8_t, Colours> backgrounds = ByCount(counts);
  uint8_t background = FliBackground;
  float best_total = Infinite;
  for (const uint8_t candidate : backgrounds) {
    if (!(grid.allowed >> candidate & 1)) continue;
    // A colour that is no pixel's nearest is tried only when none is.
    if (counts[candidate] == 0 && best_total < Infinite) continue;
    float total = 0;
    for (size_t n = 0; n < static_cast<size_t>(CellCount) && total < best_total; ++n)
      total += blank(n) ? BlankError(grid, cell_rows(n), candidate)
                        : BestCellColour(grid, cell_rows(n), candidate, Infinite).error;
    if (total < best_total) {
      best_total = total;
      background = candidate;
    }
  }

  FliFileImage image{};
  image[fli::Background] = background;
  Choices choices = EmptyChoices(grid);
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n) {
    if (blank(n)) continue;
    const uint8_t colour = BestCellColour(grid, cell_rows(n), background, Infinite).colour;
    for (size_t r = 0; r < CellHeight; ++r) {
      const FliRow& row = cell_rows(n)[r];
      const std::array<uint8_t, 2> own = RowColours(grid, row, background, colour);
      for (const size_t g : row.pixels) {
        choices.colours[g] = {background, own[0], own[1], colour};
        choices.count[g] = 4;
        choices.codes[g] = NearestCode(grid, g, choices.colours[g], 4);
      }
    }
  }
  // The blank columns show the background, as code 0 does.
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n)
    if (blank(n))
      for (const FliRow& row : cell_rows(n))
        for (const size_t g : row.pixels) choices.colours[g] = {background, background, background, background};
  Release(rows);
  SharedColours shared{true, std::vector<uint8_t>(static_cast<size_t>(CellCount), 0)};
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n) shared.held[n] = blank(n) ? 1 : 0;
  DitherIntoBitmap(grid, options, choices, shared, image.data() + fli::Bitmap);
  // The cells' colours as the dithering left them.
  for (size_t n = 0; n < static_cast<size_t>(CellCount); ++n) {
    if (blank(n)) continue;
    const int column = static_cast<int>(n % CellColumns), row = static_cast<int>(n / CellColumns);
    for (int r = 0; r < CellHeight; ++r) {
      const auto& colours = choices.colours[grid.At(column * CellWidth, row * CellHeight + r)];
      image[fli::Screens + FliBlockSize * static_cast<size_t>(r) + n] =
          static_cast<uint8_t>(colours[1] << 4 | colours[2]);
      if (r == 0) image[fli::Colour + n] = colours[3];
    }
  }
  return image;
}

CommodoreBitmap BestHires(const PanelPicture& panel, const BestOptions& options) {
  BestOptions black_white = options;
  black_white.mode = ModeBlackWhite;
  // Every pixel's codes are black and white, so the grid keeps the errors
  // of those two alone, already as the dithering takes them.
  const std::array<uint8_t, 2> kept{Black, White};
  Grid grid = MakeGrid(panel, black_white, PictureWidth, 0, [](int x) { return x; }, kept);
  Choices choices = EmptyChoices(grid);
  const std::array<uint8_t, 4> colours{Black, White, Black, Black};
  for (size_t g = 0; g < grid.source.size(); ++g) {
    choices.colours[g] = colours;
    choices.count[g] = 2;
    // Of equally near colours the lower code, as NearestCode takes.
    choices.codes[g] = grid.error[2 * g + 1] < grid.error[2 * g] ? 1 : 0;
  }
  choices.errors = std::move(grid.error);
  choices.stride = kept.size();
  DitherTaken(grid, black_white, choices);
  CommodoreBitmap bitmap{};
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      if (choices.codes[grid.At(x, y)] == 1)
        bitmap[BitmapOffset(x, y)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bitmap;
}

}  // namespace mirvolt
