// The stored pictures as the tests know them: their text art from the
// source tree, records made in the test, and checks of the screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_record.h"
#include "platform/graphics.h"

namespace mirvolt::picture_test {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string AsString(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

inline int Height(int picture) { return StoredPictureHeights[static_cast<size_t>(picture)]; }

// Picture 1 or 2 as the source tree holds it.
inline ArtPicture StoredArt(int picture) {
  const char* names[] = {"", "logo.txt", "kv.txt"};
  const auto text = ReadBytes(std::filesystem::path(MIRVOLT_SOURCE_DIR) /
                              "src/app/stored_pictures" / names[picture]);
  return ParsePictureArt(text, StoredPictureWidth, Height(picture)).picture;
}

// A picture of one colour, to tell one source from another.
inline ArtPicture PlainArt(int picture, uint8_t colour) {
  ArtPicture art{StoredPictureWidth, Height(picture), {}};
  art.pixels.assign(static_cast<size_t>(art.width * art.height), colour);
  return art;
}

inline std::string RecordOf(const ArtPicture& art) {
  return AsString(BuildPictureRecord(art, "TEST"));
}

// The folder the build puts the programs and the fallback files in.
inline std::filesystem::path BuildFolder() {
  return std::filesystem::path(MIRVOLT_SCRIPT_EXE).parent_path();
}

// The number of pixels of `art` that the screen does not show with the
// picture's top left corner at (x, y).
inline int PixelsNotShown(const ArtPicture& art, int x, int y) {
  int wrong = 0;
  for (int row = 0; row < art.height; ++row)
    for (int column = 0; column < art.width; ++column)
      wrong += GetPixel(x + column, y + row) != art.At(column, row);
  return wrong;
}

}  // namespace mirvolt::picture_test
