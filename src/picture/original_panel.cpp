/*
 * Turns the stored rows of the open picture into panel colours, either on the screen
 * (DrawPanelPixels with RowPen) or in memory (PanelColourNumbers with PlanePen). Both count rows
 * upwards from PictureOrigin.bottom and move by the same step, so a change to one pen or its
 * clipping has to be made in the other too. They rely on BmpInfo, ColourMap, PictureOrigin and
 * App.ConversionMode already being set for the picture.
 */
#include "picture/original_panel.h"

#include <algorithm>
#include <array>
#include <string>

#include "state/app_state.h"
#include "convert/colour_match.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/window.h"

namespace mirvolt {

PanelOrigin PictureOrigin;

namespace {

constexpr int PanelPlaneWidth = 320;
constexpr int PanelFirstRow = PanelBottom - PanelRows + 1;
constexpr std::string_view LabelPrefix = "BMP name: ";
constexpr int GlyphWidth = 8;

// Draws picture pixels left to right along one screen row.
struct RowPen {
  int x = PanelLeft;
  int y = 0;
  int step = 2;
  bool plain = false;  // PlainTrueColour()
  void Put(int colour) {
    PutPixel(x, y, colour);
    if (step == 2) PutPixel(x + 1, y, colour);
    x += step;
  }
  void Index(uint8_t index) { Put(ColourMap[index]); }
  void Deep(std::span<const uint8_t> row_bytes, size_t px) {
    Put(MatchTrueColour(PanelTrueColour(row_bytes, px, plain)));
  }
  // A doubled pixel may start at 336 and cover 337, the last of the 320 columns. At step 1 a pixel
  // that starts at 336 ends there.
  bool Room() const { return x < PanelClipX; }
};

// The same pixels into a row of the panel's colour numbers, of which only
// the picture area is kept.
struct PlanePen {
  uint8_t* row = nullptr;  // column 0 is screen column PanelLeft
  int x = PanelLeft;
  int step = 2;
  bool plain = false;  // PlainTrueColour()
  void Put(uint8_t colour) {
    const int column = x - PanelLeft;
    // The usual case, a pixel wholly inside the plane. Otherwise each column is tested by itself,
    // since a byte of a 1- or 4-bit picture can run past the edge once Room() has let it start.
    if (column >= 0 && column + step <= PanelPlaneWidth) {
      row[column] = colour;
      if (step == 2) row[column + 1] = colour;
    } else {
      for (int k = 0; k < step; ++k)
        if (column + k >= 0 && column + k < PanelPlaneWidth) row[column + k] = colour;
    }
    // Moves on even when nothing was stored, so that later pixels keep their places.
    x += step;
  }
  void Index(uint8_t index) { Put(ColourMap[index]); }
  void Deep(std::span<const uint8_t> row_bytes, size_t px) {
    Put(MatchTrueColour(PanelTrueColour(row_bytes, px, plain)));
  }
  bool Room() const { return x < PanelClipX; }
};

}  // namespace

size_t PanelRowPixels(const PixelBuffer& pixels) {
  const int64_t width = BmpInfo.width;
  const int bits = BmpInfo.bitsPerPixel;
  // The stride is in bytes: 20 bytes at 24 bits hold 6 whole pixels, even if the width says 10. A
  // depth of 0 gives none instead of a division by zero, and a negative width is raised to 0
  // before the cast to size_t.
  const int64_t per_row = bits == 0 ? 0 : std::min<int64_t>(width, pixels.row_stride * 8 / bits);
  return static_cast<size_t>(std::max<int64_t>(per_row, 0));
}

void DrawPanelPixels(const PixelBuffer& pixels) {
  const size_t width = PanelRowPixels(pixels);
  const bool plain = PlainTrueColour();
  const int rows = std::min(pixels.rows, PanelRows);
  for (int r = 0; r < rows; ++r) {
    RowPen pen;
    pen.x = PictureOrigin.left;
    pen.y = PictureOrigin.bottom - r;
    pen.step = App.ConversionMode == ModeBlackWhite ? 1 : 2;
    pen.plain = plain;
    WalkPanelRow(pixels.Row(r), width, BmpInfo.bitsPerPixel, pen);
  }
}

std::vector<uint8_t> PanelColourNumbers(const PixelBuffer& pixels) {
  std::vector<uint8_t> plane(static_cast<size_t>(PanelPlaneWidth * PanelRows), PanelBackground);
  const size_t width = PanelRowPixels(pixels);
  const bool plain = PlainTrueColour();
  const int rows = std::min(pixels.rows, PanelRows);
  std::array<uint8_t, PanelPlaneWidth> matched{};
  for (int r = 0; r < rows; ++r) {
    // With the default bottom of 243 the first stored row lands on plane row 243 - 0 - 44 = 199,
    // the lowest. Rows that another origin puts outside the plane are skipped.
    const int row = PictureOrigin.bottom - r - PanelFirstRow;
    if (row < 0 || row >= PanelRows) continue;
    PlanePen pen{plane.data() + static_cast<size_t>(row * PanelPlaneWidth), PictureOrigin.left,
                 App.ConversionMode == ModeBlackWhite ? 1 : 2, plain};
    const std::span<const uint8_t> bytes = pixels.Row(r);
    if (plain) {
      // The pixels the panel has room for matched as one row, then placed
      // as the walk places them.
      const size_t room =
          pen.x >= PanelClipX ? 0
                              : static_cast<size_t>((PanelClipX - pen.x + pen.step - 1) / pen.step);
      // From column 18 there is room for (337 - 18 + 1) / 2 = 160 doubled pixels, or 319 single
      // ones. The other bounds keep the matching within the bytes of the row and within `matched`.
      const size_t count = std::min({width, room, bytes.size() / 3, matched.size()});
      MatchTrueColourRow(bytes, std::span<uint8_t>(matched.data(), count));
      for (size_t px = 0; px < count; ++px) pen.Put(matched[px]);
      // Places what those bounds left over one pixel at a time, as the walk would.
      for (size_t px = count; px < width && pen.Room(); ++px) pen.Deep(bytes, px);
      continue;
    }
    WalkPanelRow(bytes, width, BmpInfo.bitsPerPixel, pen);
  }
  return plane;
}

BmpResult DrawOriginalPanel() {
  PixelBuffer pixels;
  const BmpResult result = ReadBmpPixelData(pixels);
  // Closed before the result is looked at, so a failed read closes the picture too. The drawing
  // below still uses BmpInfo, which therefore has to outlast the closing.
  CloseBmpPicture();
  if (!result.ok()) return result;
  DrawOriginalPanel(pixels);
  return result;
}

void DrawOriginalPanel(const PixelBuffer& pixels) {
  HideMouse();
  DrawPanelPixels(pixels);
  DrawPictureLabel(App.PictureName);
  ShowMouse();
}

void ClearPictureLabel() {
  SetFillStyle(SolidFill, 12);
  Bar(LabelX, LabelY, LabelClearRight, LabelClearBottom);
}

void DrawPictureLabel(std::string_view name) {
  ClearPictureLabel();
  // The text and its shadow one pixel to the right must end inside the area.
  const size_t room = static_cast<size_t>((LabelClearRight - LabelX) / GlyphWidth);
  // The area holds (598 - 350) / 8 = 31 glyphs; the prefix takes 10 and leaves 21 for the name. A
  // prefix longer than the room would wrap the unsigned subtraction.
  const std::string text =
      std::string(LabelPrefix) + PrintableText(name, room - LabelPrefix.size());
  DrawShadowText(LabelX, LabelY, LabelColour, LabelShadowColour, text);
}

}  // namespace mirvolt
