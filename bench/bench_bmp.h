// Pictures for the benchmarks, made in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvolt_bench {

// Stores the low byte first whatever the machine's own order: 1078 over four bytes becomes 36 04
// 00 00 in hex. `out` must already reach at + bytes, since indexing neither grows nor checks it.
inline void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// An uncompressed bottom-up BMP with a 40-byte header.
inline std::vector<uint8_t> MakeBmp(int width, int height, int bits) {
  // Eight bits get a palette of 256 four-byte entries; other depths get none and are filled with
  // three bytes a pixel, so pass 8 or 24.
  const size_t table = bits == 8 ? 1024 : 0;
  // Rows are padded to a multiple of four bytes: three pixels of 24 bits take 12 bytes, not 9.
  const size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
  const size_t offset = 14 + 40 + table;
  std::vector<uint8_t> file(offset + stride * static_cast<size_t>(height), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  Put(file, 10, static_cast<uint32_t>(offset), 4);
  Put(file, 14, 40, 4);
  Put(file, 18, static_cast<uint32_t>(width), 4);
  Put(file, 22, static_cast<uint32_t>(height), 4);
  Put(file, 26, 1, 2);
  Put(file, 28, static_cast<uint32_t>(bits), 2);
  for (size_t i = 0; i < table / 4; ++i) {
    file[54 + 4 * i] = static_cast<uint8_t>(i);
    file[55 + 4 * i] = static_cast<uint8_t>(255 - i);
    file[56 + 4 * i] = static_cast<uint8_t>(i * 7);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = file.data() + offset + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        row[x] = static_cast<uint8_t>(x + 3 * y);
      } else {
        // Smooth gradients with a fine texture: many distinct colours, as
        // in a photograph.
        uint8_t* pixel = row + 3 * x;
        pixel[0] = static_cast<uint8_t>((x * y) % 256);
        // Width and height must be at least 2 here, because the gradients divide by one less than
        // each.
        pixel[1] = static_cast<uint8_t>(y * 255 / (height - 1));
        pixel[2] = static_cast<uint8_t>(x * 255 / (width - 1));
      }
    }
  }
  return file;
}

}  // namespace mirvolt_bench
