#include "picture/original_panel.h"

#include <algorithm>
#include <string>

#include "state/app_state.h"
#include "convert/colour_match.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/window.h"

namespace mirvolt {

PanelOrigin PictureOrigin;

namespace {

constexpr std::string_view LabelPrefix = "BMP name: ";
constexpr int GlyphWidth = 8;

// Draws picture pixels left to right along one screen row.
struct RowPen {
  int x = PanelLeft;
  int y = 0;
  int step = 2;
  void Put(int colour) {
    PutPixel(x, y, colour);
    if (step == 2) PutPixel(x + 1, y, colour);
    x += step;
  }
  bool Room() const { return x < PanelClipX; }
};

void DrawRow(std::span<const uint8_t> row, size_t width, int bits, RowPen& pen) {
  switch (bits) {
    case 8:
      for (size_t px = 0; px < width && pen.Room(); ++px) pen.Put(ColourMap[row[px]]);
      break;
    case 4:
      for (size_t b = 0; 2 * b < width && pen.Room(); ++b) {
        pen.Put(ColourMap[row[b] >> 4]);
        if (2 * b + 1 < width) pen.Put(ColourMap[row[b] & 0x0F]);
      }
      break;
    case 1:
      for (size_t b = 0; 8 * b < width && pen.Room(); ++b) {
        for (size_t bit = 0; bit < 8 && 8 * b + bit < width; ++bit) {
          pen.Put(ColourMap[(row[b] >> (7 - bit)) & 1]);
        }
      }
      break;
    case 16:
    case 24:
    case 32:
      for (size_t px = 0; px < width && pen.Room(); ++px) {
        pen.Put(MatchTrueColour(BmpTrueColourPixel(row, static_cast<int64_t>(px))));
      }
      break;
    default:
      break;
  }
}

}  // namespace

void DrawPanelPixels(const PixelBuffer& pixels) {
  const int64_t width = BmpInfo.width;
  const int bits = BmpInfo.bitsPerPixel;
  // Only the pixels a row really holds are drawn, never its fill bytes.
  const int64_t pixels_per_row =
      bits == 0 ? 0 : std::min<int64_t>(width, pixels.row_stride * 8 / bits);
  const int rows = std::min(pixels.rows, PanelRows);
  for (int r = 0; r < rows; ++r) {
    RowPen pen;
    pen.x = PictureOrigin.left;
    pen.y = PictureOrigin.bottom - r;
    pen.step = App.ConversionMode == ModeBlackWhite ? 1 : 2;
    DrawRow(pixels.Row(r), static_cast<size_t>(std::max<int64_t>(pixels_per_row, 0)), bits, pen);
  }
}

BmpResult DrawOriginalPanel() {
  PixelBuffer pixels;
  const BmpResult result = ReadBmpPixelData(pixels);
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
  const std::string text =
      std::string(LabelPrefix) + PrintableText(name, room - LabelPrefix.size());
  DrawShadowText(LabelX, LabelY, LabelColour, LabelShadowColour, text);
}

}  // namespace mirvolt
