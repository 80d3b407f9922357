// Commodore picture files built in tests, byte by byte as the C64 painting
// programs lay them out, and a decoder of their own that computes the frame
// the machine shows, so that the viewer is checked against the layouts as
// written down here rather than against its own reading of them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace mirvolt::viewer_test {

using Bytes = std::vector<uint8_t>;
using Frame = std::vector<uint8_t>;  // 320 x 200 colour numbers, row after row

// A multicolour picture: bitmap, screen memory, colour memory, background.
struct Multicolour {
  Bytes bitmap = Bytes(8000);
  Bytes screen = Bytes(1000);
  Bytes colour = Bytes(1000);
  uint8_t background = 0;
};

// An FLI picture: the colour block and the eight screen blocks of 1,024
// bytes, the bitmap, and one background or one per raster line.
struct Fli {
  Bytes colour = Bytes(1024);
  std::array<Bytes, 8> screens;
  Bytes bitmap = Bytes(8000);
  uint8_t background = 0;
  Bytes line_backgrounds;  // 200 bytes when the picture has them
  Fli() {
    for (auto& block : screens) block.assign(1024, 0);
  }
};

inline Bytes RandomBytes(std::mt19937& random, size_t count) {
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Pictures of every byte value, high bits of the colour bytes included,
// which the machine ignores.
inline Multicolour RandomMulticolour(uint32_t seed) {
  std::mt19937 random(seed);
  Multicolour p;
  p.bitmap = RandomBytes(random, 8000);
  p.screen = RandomBytes(random, 1000);
  p.colour = RandomBytes(random, 1000);
  p.background = static_cast<uint8_t>(random());
  return p;
}

inline Fli RandomFli(uint32_t seed) {
  std::mt19937 random(seed);
  Fli p;
  p.colour = RandomBytes(random, 1024);
  for (auto& block : p.screens) block = RandomBytes(random, 1024);
  p.bitmap = RandomBytes(random, 8000);
  p.background = static_cast<uint8_t>(random());
  return p;
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Koala Painter: bitmap, screen, colour, background; 10,001 bytes, or
// 10,003 with the load address $6000 in front.
inline Bytes KoalaFile(const Multicolour& p, bool load_address) {
  Bytes file;
  if (load_address) file = {0x00, 0x60};
  Append(file, p.bitmap);
  Append(file, p.screen);
  Append(file, p.colour);
  file.push_back(p.background);
  return file;
}

// Advanced Art Studio: bitmap, screen, border, background, 14 unused bytes,
// colour; 10,016 bytes, or 10,018 with the load address $2000.
inline Bytes ArtStudioFile(const Multicolour& p, uint8_t border, bool load_address,
                           uint8_t unused = 0x55) {
  Bytes file;
  if (load_address) file = {0x00, 0x20};
  Append(file, p.bitmap);
  Append(file, p.screen);
  file.push_back(border);
  file.push_back(p.background);
  file.insert(file.end(), 14, unused);
  Append(file, p.colour);
  return file;
}

// FLI: colour block, eight screen blocks, bitmap, 190 unused bytes and the
// background; 17,407 bytes, or 17,409 with the load address $3C00.
inline Bytes FliFile(const Fli& p, bool load_address) {
  Bytes file;
  if (load_address) file = {0x00, 0x3C};
  Append(file, p.colour);
  for (const auto& block : p.screens) Append(file, block);
  Append(file, p.bitmap);
  file.insert(file.end(), 190, 0);
  file.push_back(p.background);
  return file;
}

// FLI with a background per raster line: load address $3B00, 256 bytes of
// which the first 200 are the lines' backgrounds, colour block, screen
// blocks, bitmap; 17,474 bytes.
inline Bytes FliRasterFile(const Fli& p) {
  Bytes file = {0x00, 0x3B};
  Bytes lines = p.line_backgrounds;
  lines.resize(256, 0);
  Append(file, lines);
  Append(file, p.colour);
  for (const auto& block : p.screens) Append(file, block);
  Append(file, p.bitmap);
  return file;
}

// Hires: the bitmap; 8,000 bytes, or 8,002 with the load address $2000.
inline Bytes HiresFile(const Bytes& bitmap, bool load_address) {
  Bytes file;
  if (load_address) file = {0x00, 0x20};
  Append(file, bitmap);
  return file;
}

// The machine's view: the byte of pixel row y % 8 of the cell holding
// (x, y), then the two bits of the multicolour pixel, code 0 the
// background's low nibble, 1 and 2 the screen byte's nibbles, 3 the colour
// byte's low nibble.
inline uint8_t MulticolourPixel(const Bytes& bitmap, int x, int y, uint8_t background,
                                uint8_t screen_byte, uint8_t colour_byte) {
  const int cell = (y / 8) * 40 + x / 8;
  const uint8_t byte = bitmap[static_cast<size_t>(cell * 8 + y % 8)];
  const int code = (byte >> (6 - 2 * ((x % 8) / 2))) & 3;
  switch (code) {
    case 0:
      return background & 15;
    case 1:
      return screen_byte >> 4;
    case 2:
      return screen_byte & 15;
    default:
      return colour_byte & 15;
  }
}

inline Frame DecodeMulticolour(const Multicolour& p, uint8_t background) {
  Frame frame(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto cell = static_cast<size_t>((y / 8) * 40 + x / 8);
      frame[static_cast<size_t>(y * 320 + x)] =
          MulticolourPixel(p.bitmap, x, y, background, p.screen[cell], p.colour[cell]);
    }
  return frame;
}
inline Frame DecodeMulticolour(const Multicolour& p) { return DecodeMulticolour(p, p.background); }

inline Frame DecodeFli(const Fli& p) {
  Frame frame(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto cell = static_cast<size_t>((y / 8) * 40 + x / 8);
      const uint8_t background =
          p.line_backgrounds.empty() ? p.background : p.line_backgrounds[static_cast<size_t>(y)];
      frame[static_cast<size_t>(y * 320 + x)] = MulticolourPixel(
          p.bitmap, x, y, background, p.screens[static_cast<size_t>(y % 8)][cell], p.colour[cell]);
    }
  return frame;
}

inline Frame DecodeHires(const Bytes& bitmap) {
  Frame frame(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int cell = (y / 8) * 40 + x / 8;
      const uint8_t byte = bitmap[static_cast<size_t>(cell * 8 + y % 8)];
      frame[static_cast<size_t>(y * 320 + x)] = (byte >> (7 - x % 8)) & 1;
    }
  return frame;
}

// The viewer's frame now.
inline Frame ViewerFrame() {
  const auto& screen = Screen();
  return Frame(screen.pixels.begin(), screen.pixels.end());
}

// Equal frames, or the first pixel where they differ.
inline ::testing::AssertionResult SameFrame(const Frame& shown, const Frame& expected) {
  if (shown.size() != expected.size())
    return ::testing::AssertionFailure()
           << "frame of " << shown.size() << " pixels, not " << expected.size();
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != expected[i])
      return ::testing::AssertionFailure() << "pixel (" << i % 320 << ", " << i / 320 << ") is "
                                           << int{shown[i]} << ", not " << int{expected[i]};
  return ::testing::AssertionSuccess();
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The descriptors this process has open.
inline int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

}  // namespace mirvolt::viewer_test
