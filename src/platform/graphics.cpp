#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace mirvolt {
namespace {

struct DrawingState {
  int colour = 15;
  int fill_colour = 15;
  int fill_pattern = SolidFill;
  int write_mode = CopyPut;
};

Framebuffer screen;
DrawingState drawing;
// The text page as characters, kept so that the start-up slide can move it.
std::vector<uint8_t> text_page_pixels;

// The 16-colour modes show colour i through this register, as a VGA board
// does after a mode set.
constexpr DefaultPalette Colour16AttributeMap = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Register r of the 64 EGA colours: bits 0 to 2 are blue, green and red at
// two thirds, bits 3 to 5 add a third of blue, green and red.
PaletteEntry EgaColour(int r) {
  auto level = [r](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((r >> high_bit) & 1) * 42 + ((r >> low_bit) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The 16 text colours; register 6 is brown, not dark yellow.
PaletteEntry TextColour(int i) {
  if (i == 6) return {42, 21, 0};
  const uint8_t low = (i & 8) ? 21 : 0;
  const uint8_t high = (i & 8) ? 63 : 42;
  return {(i & 4) ? high : low, (i & 2) ? high : low, (i & 1) ? high : low};
}

// The colour table a VGA board loads for its 256-colour mode: the 16 text
// colours, a grey ramp, then 24-hue rings at three intensities and three
// saturations, then eight black entries.
std::array<PaletteEntry, 256> Vga256Palette() {
  std::array<PaletteEntry, 256> table{};
  for (int i = 0; i < 16; ++i) table[static_cast<size_t>(i)] = TextColour(i);
  constexpr uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) table[static_cast<size_t>(16 + i)] = {greys[i], greys[i], greys[i]};
  // Each ring is built from five levels, from "off" to "full" for its
  // intensity and saturation.
  constexpr uint8_t levels[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  size_t index = 32;
  for (const auto& level : levels) {
    // The ring goes blue, magenta, red, yellow, green, cyan and back to blue:
    // one channel rises or falls through the five levels in each sixth.
    int red = 0, green = 0, blue = 4;
    const int steps[6][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (const auto& step : steps) {
      for (int k = 0; k < 4; ++k) {
        table[index++] = {level[red], level[green], level[blue]};
        red += step[0];
        green += step[1];
        blue += step[2];
      }
    }
  }
  return table;
}

inline bool Inside(int x, int y) {
  return x >= 0 && y >= 0 && x < screen.width && y < screen.height;
}

inline uint8_t ColourMask() { return screen.mode == DisplayMode::Colour256 ? 0xFF : 0x0F; }

inline void Plot(int x, int y, int colour, int mode) {
  if (!Inside(x, y)) return;
  uint8_t& pixel = screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) +
                                 static_cast<size_t>(x)];
  const uint8_t value = static_cast<uint8_t>(colour) & ColourMask();
  pixel = mode == XorPut ? static_cast<uint8_t>(pixel ^ value) : value;
}

void Changed() { ++screen.generation; }

void SetMode(DisplayMode mode) {
  screen.mode = mode;
  switch (mode) {
    case DisplayMode::Text:
      screen.width = 640;
      screen.height = 400;
      screen.attribute_map = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
      for (int r = 0; r < 64; ++r) screen.registers[static_cast<size_t>(r)] = EgaColour(r);
      break;
    case DisplayMode::Colour16:
      screen.width = 640;
      screen.height = 480;
      screen.attribute_map = Colour16AttributeMap;
      screen.registers = {};
      for (int r = 0; r < 64; ++r) screen.registers[static_cast<size_t>(r)] = EgaColour(r);
      break;
    case DisplayMode::Colour256:
      screen.width = 320;
      screen.height = 200;
      for (uint8_t i = 0; i < 16; ++i) screen.attribute_map[i] = i;
      screen.registers = Vga256Palette();
      break;
  }
  // Room for the largest mode from the start, so that the pixels never move
  // and a direct view of them (FrameMemory) stays valid.
  screen.pixels.reserve(640 * 480);
  screen.pixels.assign(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height), 0);
  drawing = DrawingState{};
  Changed();
}

// Clips the rectangle (corners in any order) to the screen; false if nothing
// of it is left.
bool ClipRect(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, screen.width - 1);
  y2 = std::min(y2, screen.height - 1);
  return x1 <= x2 && y1 <= y2;
}

uint16_t ReadWord(std::span<const uint8_t> block, size_t at) {
  return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

void WriteWord(std::span<uint8_t> block, size_t at, int value) {
  block[at] = static_cast<uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

const Framebuffer& Screen() {
  if (screen.pixels.empty()) SetMode(DisplayMode::Text);
  return screen;
}

std::span<uint8_t> FrameMemory() {
  Screen();
  return screen.pixels;
}

void FrameMemoryChanged() { Changed(); }

std::array<uint8_t, 3> ShownColour(const Framebuffer& frame, uint8_t pixel) {
  const uint8_t reg =
      frame.mode == DisplayMode::Colour256 ? pixel : frame.attribute_map[pixel & 0x0F];
  const PaletteEntry entry = frame.registers[reg];
  // Scales 6-bit units to 8 bits so that 63 becomes 255.
  auto scale = [](uint8_t v) { return static_cast<uint8_t>((v & 63) * 255 / 63); };
  return {scale(entry.red), scale(entry.green), scale(entry.blue)};
}

void InitGraph(DisplayMode mode) { SetMode(mode); }

void CloseGraph() { SetMode(DisplayMode::Text); }

DisplayMode CurrentMode() { return Screen().mode; }
int GetMaxX() { return Screen().width - 1; }
int GetMaxY() { return Screen().height - 1; }

DefaultPalette GetDefaultPalette() { return Screen().attribute_map; }

void SetRGBPalette(int colour_register, int red, int green, int blue) {
  if (colour_register < 0 || colour_register > 255) return;
  screen.registers[static_cast<size_t>(colour_register)] = {static_cast<uint8_t>(red & 63),
                                                            static_cast<uint8_t>(green & 63),
                                                            static_cast<uint8_t>(blue & 63)};
  Changed();
}

PaletteEntry GetRGBPalette(int colour_register) {
  if (colour_register < 0 || colour_register > 255) return {};
  return Screen().registers[static_cast<size_t>(colour_register)];
}

void SetColor(int colour) { drawing.colour = colour & ColourMask(); }
int GetColor() { return drawing.colour; }

void SetFillStyle(int pattern, int colour) {
  drawing.fill_pattern = pattern;
  drawing.fill_colour = colour & ColourMask();
}

void SetLineStyle(int, int, int) {
  // Every line the program draws is solid and one pixel wide; there is no
  // other style to keep.
}

void SetWriteMode(int mode) { drawing.write_mode = mode == XorPut ? XorPut : CopyPut; }
int GetWriteMode() { return drawing.write_mode; }

void Bar(int x1, int y1, int x2, int y2) {
  Screen();
  if (!ClipRect(x1, y1, x2, y2)) return;
  const uint8_t colour =
      drawing.fill_pattern == EmptyFill ? 0 : static_cast<uint8_t>(drawing.fill_colour);
  for (int y = y1; y <= y2; ++y) {
    auto row = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
    std::fill(row + x1, row + x2 + 1, colour);
  }
  Changed();
}

void Line(int x1, int y1, int x2, int y2) {
  Screen();
  // Bresenham over the whole line, with the far end included. Each pixel is
  // plotted once, so an exclusive-or line drawn twice cancels out.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    Plot(x, y, drawing.colour, drawing.write_mode);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  Changed();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Four sides without sharing corners, so that exclusive-or mode does not
  // cancel the corner pixels.
  Line(x1, y1, x2, y1);
  if (y2 > y1) Line(x1, y2, x2, y2);
  if (y2 - y1 > 1) {
    Line(x1, y1 + 1, x1, y2 - 1);
    if (x2 > x1) Line(x2, y1 + 1, x2, y2 - 1);
  }
}

void PutPixel(int x, int y, int colour) {
  Screen();
  if (!Inside(x, y)) return;
  Plot(x, y, colour, CopyPut);
  Changed();
}

void PutPixelRow(int x, int y, std::span<const uint8_t> colours) {
  Screen();
  if (y < 0 || y >= screen.height) return;
  // The part of the row on the screen: pixels first to last of `colours`.
  const int64_t first = std::max<int64_t>(0, -int64_t{x});
  const int64_t last =
      std::min<int64_t>(static_cast<int64_t>(colours.size()), int64_t{screen.width} - x);
  if (first >= last) return;
  const uint8_t mask = ColourMask();
  uint8_t* row = screen.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(screen.width);
  for (int64_t i = first; i < last; ++i)
    row[x + i] = static_cast<uint8_t>(colours[static_cast<size_t>(i)] & mask);
  Changed();
}

int GetPixel(int x, int y) {
  Screen();
  if (!Inside(x, y)) return 0;
  return screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) +
                       static_cast<size_t>(x)];
}

void OutTextXY(int x, int y, std::string_view text) {
  Screen();
  for (const char c : text) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(c));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[static_cast<size_t>(row)] & (0x80 >> column)) {
          Plot(x + column, y + row, drawing.colour, CopyPut);
        }
      }
    }
    x += 8;
  }
  Changed();
}

int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  const size_t width = static_cast<size_t>(std::abs(x2 - x1)) + 1;
  const size_t height = static_cast<size_t>(std::abs(y2 - y1)) + 1;
  if (Screen().mode == DisplayMode::Colour256) return 4 + width * height + 2;
  return 4 + 4 * ((width + 7) / 8) * height + 2;
}

void GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> block) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const size_t size = ImageSize(x1, y1, x2, y2);
  if (block.size() < size) return;
  std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size), 0);
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  WriteWord(block, 0, width - 1);
  WriteWord(block, 2, height - 1);
  size_t at = 4;
  if (screen.mode == DisplayMode::Colour256) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) block[at++] = static_cast<uint8_t>(GetPixel(x, y));
    return;
  }
  const size_t bytes_per_plane = static_cast<size_t>(width + 7) / 8;
  for (int y = y1; y <= y2; ++y) {
    for (int plane = 3; plane >= 0; --plane) {
      for (int column = 0; column < width; ++column) {
        if (GetPixel(x1 + column, y) & (1 << plane)) {
          block[at + static_cast<size_t>(column / 8)] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
      }
      at += bytes_per_plane;
    }
  }
}

std::vector<uint8_t> GetImage(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> block(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, block);
  return block;
}

void PutImage(int x, int y, std::span<const uint8_t> block, int op) {
  Screen();
  if (block.size() < 4) return;
  const int width = ReadWord(block, 0) + 1;
  const int height = ReadWord(block, 2) + 1;
  const int mode = op == XorPut ? XorPut : CopyPut;
  size_t at = 4;
  if (screen.mode == DisplayMode::Colour256) {
    for (int row = 0; row < height; ++row) {
      if (at + static_cast<size_t>(width) > block.size()) break;
      for (int column = 0; column < width; ++column) Plot(x + column, y + row, block[at++], mode);
    }
    Changed();
    return;
  }
  const size_t bytes_per_plane = static_cast<size_t>(width + 7) / 8;
  for (int row = 0; row < height; ++row) {
    if (at + 4 * bytes_per_plane > block.size()) break;
    for (int column = 0; column < width; ++column) {
      int colour = 0;
      const size_t byte = static_cast<size_t>(column / 8);
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (column % 8));
      for (int plane = 0; plane < 4; ++plane) {
        if (block[at + static_cast<size_t>(plane) * bytes_per_plane + byte] & bit) {
          colour |= 8 >> plane;
        }
      }
      Plot(x + column, y + row, colour, mode);
    }
    at += 4 * bytes_per_plane;
  }
  Changed();
}

void DrawTextPage(std::span<const std::string_view> lines) {
  SetMode(DisplayMode::Text);
  // Text cells are 8 x 16: the built-in glyphs with each row shown twice, in
  // light grey (colour 7) as a console shows it.
  int row = 0;
  for (const auto line : lines) {
    if (row >= TextRows) break;
    int column = 0;
    for (const char c : line.substr(0, TextColumns)) {
      const auto glyph = BuiltInGlyph(static_cast<unsigned char>(c));
      for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
          if (glyph[static_cast<size_t>(r / 2)] & (0x80 >> k))
            Plot(column * 8 + k, row * 16 + r, 7, CopyPut);
      ++column;
    }
    ++row;
  }
  text_page_pixels = screen.pixels;
  Changed();
}

void ShowTextPageShifted(int offset) {
  if (screen.mode != DisplayMode::Text || text_page_pixels.size() != screen.pixels.size()) return;
  const int rows = screen.height;
  offset = std::clamp(offset, 0, rows);
  const auto width = static_cast<std::ptrdiff_t>(screen.width);
  std::fill(screen.pixels.begin(), screen.pixels.begin() + offset * width, 0);
  std::copy(text_page_pixels.begin(), text_page_pixels.begin() + (rows - offset) * width,
            screen.pixels.begin() + offset * width);
  Changed();
}

}  // namespace mirvolt
