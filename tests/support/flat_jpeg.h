// A JPEG of one colour written by cjpeg at test time, for pictures too
// large to keep as fixtures: the pixels are streamed to it, never held.
#pragma once

#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mirvolt::test_support {

inline bool HaveCjpeg() { return std::system("command -v cjpeg > /dev/null 2>&1") == 0; }

// Writes a width x height picture of the colour red, green, blue to `path`
// with cjpeg and its `options` ("-progressive -sample 1x1"); false when
// cjpeg failed.
inline bool WriteFlatJpeg(const std::filesystem::path& path, int width, int height,
                          const std::string& options, uint8_t red, uint8_t green, uint8_t blue) {
  if (!HaveCjpeg()) return false;
  const std::string command = "cjpeg " + options + " > '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  std::fprintf(pipe, "P6 %d %d 255\n", width, height);
  std::vector<uint8_t> row(3 * static_cast<size_t>(width));
  for (size_t x = 0; x < row.size(); x += 3) {
    row[x] = red;
    row[x + 1] = green;
    row[x + 2] = blue;
  }
  bool written = true;
  for (int y = 0; y < height && written; ++y)
    written = std::fwrite(row.data(), 1, row.size(), pipe) == row.size();
  return ::pclose(pipe) == 0 && written;
}

}  // namespace mirvolt::test_support
