#include "convert/multicolour.h"

#include <array>
#include <vector>

#include "convert/cell_colours.h"
#include "convert/best.h"
#include "convert/dither.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {

// The places of the cell's three colours in its ranking: codes 1, 2 and 3.
constexpr int FirstChosen = 13;
constexpr int CellWidth = 4;  // multicolour pixels
constexpr int CellHeight = 8;

// The panel as 200 rows of 160 multicolour pixels, each the left screen
// pixel of its pair.
std::vector<uint8_t> MulticolourPanel(const PanelPicture& panel) {
  std::vector<uint8_t> pixels(static_cast<size_t>(MulticolourWidth * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = 0; m < MulticolourWidth; ++m)
      pixels[static_cast<size_t>(y * MulticolourWidth + m)] =
          static_cast<uint8_t>(panel.Shown(2 * m, y) & 15);
  return pixels;
}

void ConvertCell(const std::vector<uint8_t>& pixels, int cell_row, int cell_column,
                 MulticolourPicture& picture) {
  const int first_row = CellHeight * cell_row;
  const int first_m = CellWidth * cell_column;
  auto pixel = [&](int r, int k) {
    return pixels[static_cast<size_t>((first_row + r) * MulticolourWidth + first_m + k)];
  };

  ColourCounts counts{};
  for (int r = 0; r < CellHeight; ++r)
    for (int k = 0; k < CellWidth; ++k) ++counts[pixel(r, k)];
  ColourRanking ranking = RankColours(counts);
  ReplaceBackground(ranking, picture.background, FirstChosen);
  const CodeColours codes{picture.background, ranking.colours[13], ranking.colours[14],
                          ranking.colours[15]};

  const auto n = static_cast<size_t>(CellOf(2 * first_m, first_row));
  const auto screen_byte = static_cast<uint8_t>(codes.one << 4 | codes.two);
  picture.screen[n] = screen_byte;
  picture.colour[n] = codes.three;

  for (int r = 0; r < CellHeight; ++r) {
    std::array<uint8_t, CellWidth> row_codes{};
    for (int k = 0; k < CellWidth; ++k) {
      // A colour that is neither the background nor one of the cell's three
      // is shown in the colour of code 3, the cell's most frequent.
      const uint8_t code = ChooseCode(pixel(r, k), codes, CodeColourMemory);
      row_codes[static_cast<size_t>(k)] = code;
    }
    picture.bitmap[BitmapOffset(2 * first_m, first_row + r)] = PackCodes(row_codes);
  }
}

}  // namespace

MulticolourPicture ClassicMulticolour(const PanelPicture& panel, DitherMethod dither) {
  MulticolourPicture picture;
  const std::vector<uint8_t> pixels = MulticolourPanel(panel);
  picture.background = MostFrequentColour(pixels);
  for (int cell_row = 0; cell_row < CellRows; ++cell_row)
    for (int cell_column = 0; cell_column < CellColumns; ++cell_column)
      ConvertCell(pixels, cell_row, cell_column, picture);
  DitherMulticolour(dither, panel, picture);
  return picture;
}

void ConvertMulticolourPanel(MulticolourPicture& picture) {
  PanelPicture panel;
  ReadPanelPicture(false, panel);
  picture = ClassicMulticolour(panel, DitherMethod::None);
  DrawConvertedPanel(MulticolourPixels(picture));
}

ConversionResult ConvertMulticolour() {
  App.ConversionFilesWhole = false;
  // The files are created (or emptied) before the conversion, as each
  // conversion replaces its own set whatever becomes of it.
  ScratchFileWriter bitmap_file(scratch::MulticolourBitmap);
  ScratchFileWriter colour_file(scratch::MulticolourColour);
  ScratchFileWriter screen_file(scratch::MulticolourScreen);

  const DitherMethod dither = ConversionSettings.dither;
  PanelPicture panel;
  const bool best = App.Quality == ConversionQuality::Best;
  if (ConversionResult read = ReadPanelPicture(best || dither != DitherMethod::None, panel);
      !read.ok())
    return read;
  const MulticolourPicture picture =
      best ? BestMulticolour(panel, CurrentBestOptions()) : ClassicMulticolour(panel, dither);
  App.BackgroundColour = picture.background;
  DrawConvertedPanel(MulticolourPixels(picture));

  // Each file is written in one piece; its bytes are in cell order, as a
  // byte-by-byte writer going from cell to cell would leave them.
  for (ConversionResult result :
       {colour_file.Finish({picture.colour}), screen_file.Finish({picture.screen}),
        bitmap_file.Finish({picture.bitmap})})
    if (!result.ok()) return result;
  App.ConversionFilesWhole = true;
  return {};
}

}  // namespace mirvolt
