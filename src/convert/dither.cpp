#include "convert/dither.h"

#include <algorithm>

#include "convert/fli.h"
#include "state/app_state.h"

namespace mirvolt {

ConversionOptions ConversionSettings{App.Dither};

namespace {

// The 4 x 4 Bayer matrix: the order in which the 16 places of a tile cross
// their thresholds.
constexpr std::array<std::array<int, 4>, 4> Bayer = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};
// Error diffusion keeps its sums in sixteenths of a 6-bit unit.
constexpr int Sixteenths = 16;
constexpr int MaxChannel = 63;

struct Wanted {
  int red = 0, green = 0, blue = 0;  // 6-bit units, may lie outside 0 to 63
};

int Distance(const Wanted& want, const PaletteEntry& c) {
  return std::abs(want.red - c.red) + std::abs(want.green - c.green) + std::abs(want.blue - c.blue);
}

// The code whose colour lies nearest; of equally near ones the lowest code.
uint8_t NearestCode(const Wanted& want, const CodeChoice& choice) {
  uint8_t best = 0;
  int best_distance = 1 << 30;
  for (int code = 0; code < choice.count; ++code) {
    const int d =
        Distance(want, App.DisplayPalette[choice.colours[static_cast<size_t>(code)] & 15]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<uint8_t>(code);
    }
  }
  return best;
}

// Ordered dithering between the two codes nearest to the pixel's colour:
// where the colour lies a share t of the way from the nearest to the next,
// the next is taken at the places of the tile whose threshold is below t,
// so that a tile mixes the two in that share.
uint8_t OrderedCode(const PaletteEntry& own, const CodeChoice& choice, int threshold) {
  const Wanted want{own.red, own.green, own.blue};
  const uint8_t nearest = NearestCode(want, choice);
  int second = -1, second_distance = 1 << 30;
  for (int code = 0; code < choice.count; ++code) {
    const uint8_t colour = choice.colours[static_cast<size_t>(code)] & 15;
    if (code == nearest || colour == (choice.colours[nearest] & 15)) continue;
    const int d = Distance(want, App.DisplayPalette[colour]);
    if (d < second_distance) {
      second_distance = d;
      second = code;
    }
  }
  if (second < 0) return nearest;
  const PaletteEntry& a = App.DisplayPalette[choice.colours[nearest] & 15];
  const PaletteEntry& b = App.DisplayPalette[choice.colours[static_cast<size_t>(second)] & 15];
  const int dr = b.red - a.red, dg = b.green - a.green, db = b.blue - a.blue;
  const int along = (own.red - a.red) * dr + (own.green - a.green) * dg + (own.blue - a.blue) * db;
  const int length = dr * dr + dg * dg + db * db;
  // t > (threshold + 0.5) / 16, in whole numbers.
  return 32 * along > (2 * threshold + 1) * length ? static_cast<uint8_t>(second) : nearest;
}

}  // namespace

void ResetConversionOptions() { App.Dither = DitherMethod::None; }

std::optional<DitherMethod> DitherByName(std::string_view name) {
  if (name == "none") return DitherMethod::None;
  if (name == "ordered") return DitherMethod::Ordered;
  if (name == "error") return DitherMethod::Error;
  return std::nullopt;
}

std::vector<uint8_t> DitherCodes(DitherMethod method, int width,
                                 std::span<const PaletteEntry> source,
                                 const std::function<CodeChoice(int x, int y)>& choices,
                                 std::span<const uint8_t> covered) {
  const int height = PictureHeight;
  std::vector<uint8_t> codes(static_cast<size_t>(width * height), 0);
  // The errors carried to the row below, one more place at either end.
  std::vector<Wanted> below(static_cast<size_t>(width + 2)),
      carried(static_cast<size_t>(width + 2));
  for (int y = 0; y < height; ++y) {
    std::swap(carried, below);
    std::fill(below.begin(), below.end(), Wanted{});
    Wanted right{};
    for (int x = 0; x < width; ++x) {
      const auto at = static_cast<size_t>(y * width + x);
      if (!covered.empty() && covered[at] == 0) {
        codes[at] = KeepCode;
        right = Wanted{};
        continue;
      }
      const CodeChoice choice = choices(x, y);
      if (choice.count <= 1) {
        right = Wanted{};
        continue;
      }
      const PaletteEntry& own = source[at];
      if (method == DitherMethod::Ordered) {
        codes[at] =
            OrderedCode(own, choice, Bayer[static_cast<size_t>(y % 4)][static_cast<size_t>(x % 4)]);
        continue;
      }
      if (method != DitherMethod::Error) {
        codes[at] = NearestCode(Wanted{own.red, own.green, own.blue}, choice);
        continue;
      }
      // The pixel's colour with the errors of its neighbours above and to
      // the left, kept inside what a colour can be.
      const Wanted& from_above = carried[static_cast<size_t>(x + 1)];
      auto want_channel = [&](int value, int above, int left) {
        return std::clamp(value * Sixteenths + above + left, 0, MaxChannel * Sixteenths);
      };
      const Wanted want16{want_channel(own.red, from_above.red, right.red),
                          want_channel(own.green, from_above.green, right.green),
                          want_channel(own.blue, from_above.blue, right.blue)};
      const Wanted want{(want16.red + Sixteenths / 2) / Sixteenths,
                        (want16.green + Sixteenths / 2) / Sixteenths,
                        (want16.blue + Sixteenths / 2) / Sixteenths};
      const uint8_t code = NearestCode(want, choice);
      codes[at] = code;
      const PaletteEntry& got = App.DisplayPalette[choice.colours[code] & 15];
      const Wanted error{want16.red - got.red * Sixteenths, want16.green - got.green * Sixteenths,
                         want16.blue - got.blue * Sixteenths};
      // Floyd and Steinberg's shares: 7 to the right, 3, 5 and 1 below.
      auto share = [](const Wanted& e, int part) {
        return Wanted{e.red * part / 16, e.green * part / 16, e.blue * part / 16};
      };
      auto add = [](Wanted& to, const Wanted& e) {
        to.red += e.red;
        to.green += e.green;
        to.blue += e.blue;
      };
      right = share(error, 7);
      add(below[static_cast<size_t>(x)], share(error, 3));
      add(below[static_cast<size_t>(x + 1)], share(error, 5));
      add(below[static_cast<size_t>(x + 2)], share(error, 1));
    }
  }
  return codes;
}

namespace {

// The picture's own colours in 6-bit units, as colour matching measures
// them, and where the picture drew: multicolour pixel m of a row at the
// screen column `column(m)`, or every screen pixel when `column` is empty.
struct SourcePixels {
  std::vector<PaletteEntry> colours;
  std::vector<uint8_t> covered;
};
SourcePixels SampleSource(const PanelPicture& panel, int width,
                          const std::function<int(int m)>& column) {
  SourcePixels pixels;
  pixels.colours.resize(static_cast<size_t>(width * PictureHeight));
  pixels.covered.resize(pixels.colours.size());
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = 0; m < width; ++m) {
      const int x = column ? std::clamp(column(m), 0, PanelPictureWidth - 1) : m;
      const auto from = static_cast<size_t>(y * PanelPictureWidth + x);
      const auto to = static_cast<size_t>(y * width + m);
      const Rgb8& c = panel.colours[from];
      pixels.colours[to] = PaletteEntry{static_cast<uint8_t>(c.red >> 2),
                                        static_cast<uint8_t>(c.green >> 2),
                                        static_cast<uint8_t>(c.blue >> 2)};
      pixels.covered[to] = panel.covered[from];
    }
  return pixels;
}

// Codes chosen again for a bitmap of multicolour pixels (Koala or FLI); a
// pixel left with KeepCode keeps the code it had.
void RecodeMulticolour(DitherMethod method, const SourcePixels& pixels,
                       const std::function<CodeChoice(int, int)>& choice,
                       const std::function<uint8_t&(int m, int y)>& bitmap_byte) {
  const std::vector<uint8_t> codes =
      DitherCodes(method, MulticolourWidth, pixels.colours, choice, pixels.covered);
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = 0; m < MulticolourWidth; ++m) {
      uint8_t& byte = bitmap_byte(m, y);
      uint8_t code = codes[static_cast<size_t>(y * MulticolourWidth + m)];
      if (code == KeepCode) code = MulticolourCode(byte, m);
      byte = WithMulticolourCode(byte, m, code);
    }
}

}  // namespace

void DitherMulticolour(DitherMethod method, const PanelPicture& panel,
                       MulticolourPicture& picture) {
  if (method == DitherMethod::None) return;
  RecodeMulticolour(
      method, SampleSource(panel, MulticolourWidth, [](int m) { return 2 * m; }),
      [&](int m, int y) {
        const auto n = static_cast<size_t>(CellOf(2 * m, y));
        return CodeChoice{{picture.background, static_cast<uint8_t>(picture.screen[n] >> 4),
                           static_cast<uint8_t>(picture.screen[n] & 15),
                           static_cast<uint8_t>(picture.colour[n] & 15)},
                          4};
      },
      [&](int m, int y) -> uint8_t& { return picture.bitmap[BitmapOffset(2 * m, y)]; });
}

void DitherFli(DitherMethod method, const PanelPicture& panel, int offset, FliFileImage& image) {
  if (method == DitherMethod::None) return;
  RecodeMulticolour(
      method,
      SampleSource(panel, MulticolourWidth,
                   [offset](int m) { return FliReadX(m, offset) - PanelLeft; }),
      [&](int m, int y) {
        // The three leftmost cell columns stay black, code 0.
        if (m < FliBlackPixels) return CodeChoice{{FliBackground, 0, 0, 0}, 1};
        const auto n = static_cast<size_t>(CellOf(2 * m, y));
        const uint8_t screen = image[fli::Screens + FliBlockSize * static_cast<size_t>(y % 8) + n];
        return CodeChoice{
            {FliBackground, static_cast<uint8_t>(screen >> 4), static_cast<uint8_t>(screen & 15),
             static_cast<uint8_t>(image[fli::Colour + n] & 15)},
            4};
      },
      [&](int m, int y) -> uint8_t& { return image[fli::Bitmap + BitmapOffset(2 * m, y)]; });
}

void DitherHires(DitherMethod method, const PanelPicture& panel, CommodoreBitmap& bitmap) {
  if (method == DitherMethod::None) return;
  const SourcePixels source = SampleSource(panel, PictureWidth, {});
  constexpr uint8_t Black = 0, White = 1;
  const std::vector<uint8_t> codes = DitherCodes(
      method, PictureWidth, source.colours,
      [](int, int) {
        return CodeChoice{{Black, White, 0, 0}, 2};
      },
      source.covered);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      uint8_t& byte = bitmap[BitmapOffset(x, y)];
      const uint8_t code = codes[static_cast<size_t>(y * PictureWidth + x)];
      const bool white = code == KeepCode ? HiresBit(byte, x) : code == White;
      const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
      byte = static_cast<uint8_t>(white ? byte | mask : byte & ~mask);
    }
}

}  // namespace mirvolt
