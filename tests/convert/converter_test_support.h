// What the converter tests share: a fresh main screen with both panels
// cleared and a private scratch folder, drawing into the original panel,
// reading the scratch files back, and a photograph drawn as a load does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "convert/colour_match.h"
#include "convert/conversion_output.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"

namespace mirvolt::convert_test {

constexpr int Cleared = 12;
constexpr int PanelRight = 337;
constexpr int PanelLast = 243;

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplicationState();
    ResetDevices();
    ResetBmpReader();
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    ReadDisplayPalette();
    CreateScratchFolder();
    SetFillStyle(SolidFill, Cleared);
    Bar(16, 43, 338, 243);
    Bar(16, 259, 338, 461);
  }
  void TearDown() override { RemoveScratchFolder(); }
};

// The whole scratch file, empty when there is none.
inline std::vector<uint8_t> ReadScratch(std::string_view name) {
  std::ifstream in(ScratchPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void FillOriginal(int colour) {
  SetFillStyle(SolidFill, colour);
  Bar(PanelLeft, PanelTop, PanelRight, PanelLast);
}

// Multicolour pixel m of panel row `row` (0 to 199) as the panel holds it:
// a pair of equal screen pixels from an even x.
inline void PutPair(int m, int row, int colour) {
  PutPixel(PanelLeft + 2 * m, PanelTop + row, colour);
  PutPixel(PanelLeft + 2 * m + 1, PanelTop + row, colour);
}

// The colours of one 4 x 8 multicolour cell, rows from the top.
using CellPixels = std::array<std::array<uint8_t, 4>, 8>;

// Draws `cell` as cell (cell_row, cell_column) of the panel, `shift` screen
// pixels to the left (the FLI window's offset).
inline void DrawCell(int cell_row, int cell_column, const CellPixels& cell, int shift = 0) {
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 4; ++k) {
      const int x = PanelLeft + 8 * cell_column + 2 * k - shift;
      const int y = PanelTop + 8 * cell_row + r;
      PutPixel(x, y, cell[static_cast<size_t>(r)][static_cast<size_t>(k)]);
      PutPixel(x + 1, y, cell[static_cast<size_t>(r)][static_cast<size_t>(k)]);
    }
}

// The converted panel's colour of multicolour pixel m in row `row`, when
// both screen pixels of its pair agree; -1 when they do not.
inline int ConvertedPair(int m, int row) {
  const int left = GetPixel(PanelLeft + 2 * m, PanelTop + ConvertedDrop + row);
  const int right = GetPixel(PanelLeft + 2 * m + 1, PanelTop + ConvertedDrop + row);
  return left == right ? left : -1;
}

// A photograph written by ImageMagick, 320 x 200, drawn into the panel under
// `mode` as a load does.
inline void ShowPhotograph(uint8_t mode) {
  static const std::string path =
      std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/im3_rose_panel_8bit.bmp";
  App.ConversionMode = mode;
  App.PictureName = "ROSE";
  ASSERT_TRUE(OpenBmpFile(path).ok()) << path;
  BuildColourMap();
  ASSERT_TRUE(DrawOriginalPanel().ok());
}

}  // namespace mirvolt::convert_test
