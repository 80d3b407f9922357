#include "convert/fli.h"

#include <vector>

#include "convert/cell_colours.h"
#include "convert/best.h"
#include "convert/dither.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {

constexpr int CellWidth = 4;  // multicolour pixels
constexpr int CellHeight = 8;
// The places of the ranking that may not hold the background: the cell's
// colour (position 15), and a row's colour A (position 15; B is 14).
constexpr int ColourPlace = 15;

std::vector<uint8_t> ReadWindow(const PanelPicture& panel, int offset) {
  std::vector<uint8_t> pixels(static_cast<size_t>(MulticolourWidth * PictureHeight), 0);
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = FliBlackPixels; m < MulticolourWidth; ++m)
      pixels[static_cast<size_t>(y * MulticolourWidth + m)] =
          static_cast<uint8_t>(panel.Shown(FliReadX(m, offset) - PanelLeft, y) & 15);
  return pixels;
}

void ConvertCell(const std::vector<uint8_t>& pixels, int cell_row, int cell_column,
                 FliFileImage& image) {
  const int first_row = CellHeight * cell_row;
  const int first_m = CellWidth * cell_column;
  auto pixel = [&](int r, int k) {
    return pixels[static_cast<size_t>((first_row + r) * MulticolourWidth + first_m + k)];
  };
  const uint8_t background = FliBackground;

  ColourCounts counts{};
  for (int r = 0; r < CellHeight; ++r)
    for (int k = 0; k < CellWidth; ++k) ++counts[pixel(r, k)];
  ColourRanking ranking = RankColours(counts);
  ReplaceBackground(ranking, background, ColourPlace);
  const uint8_t cell_colour = ranking.colours[ColourPlace];

  const auto n = static_cast<size_t>(CellOf(2 * first_m, first_row));
  image[fli::Colour + n] = cell_colour;

  for (int r = 0; r < CellHeight; ++r) {
    // The row's own two colours: the most frequent of the rest (A, code 1)
    // and the next (B, code 2). Any further colour of the row is shown as A.
    ColourCounts row_counts{};
    for (int k = 0; k < CellWidth; ++k) {
      const uint8_t p = pixel(r, k);
      if (p != background && p != cell_colour) ++row_counts[p];
    }
    ColourRanking row_ranking = RankColours(row_counts);
    ReplaceBackground(row_ranking, background, ColourPlace);
    const CodeColours codes{background, row_ranking.colours[15], row_ranking.colours[14],
                            cell_colour};

    std::array<uint8_t, CellWidth> row_codes{};
    uint8_t high = 0, low = 0;
    for (int k = 0; k < CellWidth; ++k) {
      const uint8_t code = ChooseCode(pixel(r, k), codes, CodeScreenHigh);
      row_codes[static_cast<size_t>(k)] = code;
      // A half no pixel of the row uses stays 0.
      if (code == CodeScreenHigh) high = codes.one;
      if (code == CodeScreenLow) low = codes.two;
    }
    const auto screen_byte = static_cast<uint8_t>(high << 4 | low);
    image[fli::Screens + FliBlockSize * static_cast<size_t>(r) + n] = screen_byte;
    image[fli::Bitmap + BitmapOffset(2 * first_m, first_row + r)] = PackCodes(row_codes);
  }
}

}  // namespace

FliFileImage ClassicFli(const PanelPicture& panel, int offset, DitherMethod dither) {
  FliFileImage image{};
  const std::vector<uint8_t> pixels = ReadWindow(panel, offset);
  for (int cell_row = 0; cell_row < CellRows; ++cell_row)
    for (int cell_column = 0; cell_column < CellColumns; ++cell_column)
      ConvertCell(pixels, cell_row, cell_column, image);
  image[fli::Background] = FliBackground;
  DitherFli(dither, panel, offset, image);
  return image;
}

void ConvertFliPanel(int offset, FliFileImage& image) {
  PanelPicture panel;
  ReadPanelPicture(false, panel);
  image = ClassicFli(panel, offset, DitherMethod::None);
  DrawConvertedPanel(FliPixels(image));
}

ConversionResult ConvertFli() {
  App.ConversionFilesWhole = false;
  ScratchFileWriter file(scratch::Fli);
  PanelPicture panel;
  if (ConversionResult read = ReadPanelForConversion(panel); !read.ok()) return read;
  const bool best = App.Quality == ConversionQuality::Best;
  const FliFileImage image =
      best ? BestFli(panel, App.FliOffset, CurrentBestOptions()) : ClassicFli(panel, App.FliOffset, App.Dither);
  App.BackgroundColour = image[fli::Background];
  DrawConvertedPanel(FliPixels(image));
  // One write of the whole layout: the colour block, the screen blocks and
  // the bitmap with the background byte, in the order the layout gives.
  ConversionResult result = file.Finish({image});
  if (result.ok()) App.ConversionFilesWhole = true;
  return result;
}

}  // namespace mirvolt
