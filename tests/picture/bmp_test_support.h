// Small BMP files built in memory for the reader and panel tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "state/app_state.h"
#include "convert/colour_match.h"
#include "picture/bmp_reader.h"
#include "platform/graphics.h"

namespace mirvolt::testing_bmp {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// What to write. The header is `header_size` bytes (12 for the core
// header); the colour table holds `colours`, whatever `colours_used` says;
// `gap` bytes of 0xEE lie between the table and the pixel data; the file
// header's data offset is right unless `data_offset` says otherwise.
struct TestBmp {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 8;
  uint32_t compression = BmpUncompressed;
  uint32_t header_size = 40;
  uint32_t colours_used = 0;
  std::vector<Rgb> colours;
  std::vector<uint8_t> pixel_data;
  uint32_t gap = 0;
  std::optional<uint32_t> data_offset;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha; for bit fields
};

inline void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::vector<uint8_t> BuildBmp(const TestBmp& bmp) {
  const bool core = bmp.header_size == 12;
  const bool masks_behind = bmp.compression == BmpBitFields && bmp.header_size < 52;
  const size_t entry_size = core ? 3 : 4;
  const size_t table_start = 14 + bmp.header_size + (masks_behind ? 12 : 0);
  const size_t data_start = table_start + bmp.colours.size() * entry_size + bmp.gap;
  std::vector<uint8_t> out(data_start, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(data_start + bmp.pixel_data.size()));
  Put32(out, 10, bmp.data_offset.value_or(static_cast<uint32_t>(data_start)));
  Put32(out, 14, bmp.header_size);
  if (core) {
    Put16(out, 18, static_cast<uint32_t>(bmp.width));
    Put16(out, 20, static_cast<uint32_t>(bmp.height));
    Put16(out, 22, 1);
    Put16(out, 24, bmp.bits);
  } else {
    Put32(out, 18, static_cast<uint32_t>(bmp.width));
    Put32(out, 22, static_cast<uint32_t>(bmp.height));
    Put16(out, 26, 1);
    Put16(out, 28, bmp.bits);
    Put32(out, 30, bmp.compression);
    Put32(out, 34, static_cast<uint32_t>(bmp.pixel_data.size()));
    Put32(out, 46, bmp.colours_used);
    if (bmp.compression == BmpBitFields) {
      const size_t at = masks_behind ? 14 + bmp.header_size : 54;
      const size_t count = masks_behind ? 3 : (bmp.header_size >= 56 ? 4 : 3);
      for (size_t i = 0; i < count; ++i) Put32(out, at + 4 * i, bmp.masks[i]);
    }
  }
  for (size_t i = 0; i < bmp.colours.size(); ++i) {
    const size_t at = table_start + i * entry_size;
    out[at] = bmp.colours[i].blue;
    out[at + 1] = bmp.colours[i].green;
    out[at + 2] = bmp.colours[i].red;
  }
  for (size_t i = table_start + bmp.colours.size() * entry_size; i < data_start; ++i) out[i] = 0xEE;
  out.insert(out.end(), bmp.pixel_data.begin(), bmp.pixel_data.end());
  return out;
}

// Rows as a BMP stores them, from the bottom up, each padded to 32 bits.
// value(x, row) gives a colour index, or for 24 and 32 bits 0xRRGGBB; row 0
// is the lowest.
inline std::vector<uint8_t> StoreRows(int width, int rows, int bits,
                                      const std::function<uint32_t(int, int)>& value) {
  const size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
  std::vector<uint8_t> out(stride * static_cast<size_t>(rows), 0);
  for (int row = 0; row < rows; ++row) {
    uint8_t* line = out.data() + stride * static_cast<size_t>(row);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, row);
      switch (bits) {
        case 1:
          if (v & 1) line[x / 8] = static_cast<uint8_t>(line[x / 8] | (0x80 >> (x % 8)));
          break;
        case 4:
          line[x / 2] = static_cast<uint8_t>(line[x / 2] | (x % 2 == 0 ? (v & 15) << 4 : (v & 15)));
          break;
        case 8:
          line[x] = static_cast<uint8_t>(v);
          break;
        case 24:
        case 32: {
          uint8_t* pixel = line + x * (bits / 8);
          pixel[0] = static_cast<uint8_t>(v);
          pixel[1] = static_cast<uint8_t>(v >> 8);
          pixel[2] = static_cast<uint8_t>(v >> 16);
          if (bits == 32) pixel[3] = 0xFF;
          break;
        }
        default:
          break;
      }
    }
  }
  return out;
}

// A colour table of `count` distinct colours: entry i is (i, 255 - i, i / 2).
inline std::vector<Rgb> RampColours(int count) {
  std::vector<Rgb> colours;
  for (int i = 0; i < count; ++i) {
    colours.push_back(
        Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
  }
  return colours;
}

// A table whose entry i is exactly Commodore colour i % 16, so that entry i
// maps to colour i % 16 in "Color".
inline std::vector<Rgb> CommodoreColours(int count) {
  std::vector<Rgb> colours;
  for (int i = 0; i < count; ++i) {
    const PaletteEntry& c = CommodorePalette[static_cast<size_t>(i % 16)];
    colours.push_back(Rgb{static_cast<uint8_t>(c.red << 2), static_cast<uint8_t>(c.green << 2),
                          static_cast<uint8_t>(c.blue << 2)});
  }
  return colours;
}

// The 640 x 480 screen in Commodore colours, the original panel cleared to
// colour 12, nothing loaded.
inline void StartMainScreen(uint8_t mode = ModeColour) {
  ResetApplicationState();
  ResetBmpReader();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  ReadDisplayPalette();
  App.ConversionMode = mode;
  SetFillStyle(SolidFill, 12);
  Bar(16, 43, 338, 243);
}

}  // namespace mirvolt::testing_bmp
