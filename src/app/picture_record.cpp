/*
 * Turns text art into colour numbers, packs them into a planar record, and checks and slices
 * finished records. ParsePictureArt fills the ArtPicture that BuildPictureRecord packs. For
 * reading, RecordHoldsPicture has to accept the bytes before RecordImageBlock is called, because
 * that one takes the size words and the slice without checking the length.
 */
#include "app/picture_record.h"

#include <algorithm>

namespace mirvolt {
namespace {

// The caller makes sure that at + 1 is inside the bytes. The shift binds tighter than the or:
// 0x46, 0x00 give 70, the stored width - 1 of a 71 pixel row.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

}  // namespace

ArtResult ParsePictureArt(std::string_view text, int width, int height) {
  ArtResult result;
  result.picture.width = width;
  result.picture.height = height;
  int line_number = 0;
  int rows = 0;
  // Clears the rows read so far, so a failed result carries no partial picture. The line number
  // counts skipped lines too, matching what an editor shows.
  const auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(line_number) + ": " + why;
    result.picture.pixels.clear();
    return result;
  };
  while (!text.empty()) {
    ++line_number;
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (rows == height) return fail("more than " + std::to_string(height) + " rows");
    if (static_cast<int>(line.size()) != width)
      return fail("a row of " + std::to_string(line.size()) + " pixels, not " +
                  std::to_string(width));
    for (const char c : line) {
      const size_t colour = ArtColourCharacters.find(c);
      if (colour == std::string_view::npos) return fail(std::string("\"") + c + "\" is no colour");
      result.picture.pixels.push_back(static_cast<uint8_t>(colour));
    }
    ++rows;
  }
  // Only too few rows get this far, as a surplus row fails inside the loop.
  if (rows != height) {
    result.error = std::to_string(rows) + " rows, not " + std::to_string(height);
    result.picture.pixels.clear();
  }
  return result;
}

std::vector<uint8_t> BuildPictureRecord(const ArtPicture& picture, std::string_view tag) {
  std::vector<uint8_t> record = {RecordFirstByte, RecordMarker, RecordMarker};
  // Cuts or pads the tag to exactly 9 bytes, which keeps the size words at offset 12.
  for (size_t i = 0; i < RecordTagSize; ++i)
    record.push_back(static_cast<uint8_t>(i < tag.size() ? tag[i] : ' '));
  const int w = picture.width - 1, h = picture.height - 1;
  PutWord(record, w);
  PutWord(record, h);
  PutWord(record, w);
  PutWord(record, h);
  const size_t row_bytes = PlaneRowBytes(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    // Colour bit 3 first, down to bit 0.
    for (int bit = 3; bit >= 0; --bit) {
      // A 71 pixel row takes 9 bytes; its last pixel, x = 70, sets 0x80 >> 6 = 0x02 in byte 8, and
      // the lowest bit stays 0.
      std::vector<uint8_t> plane(row_bytes, 0);
      for (int x = 0; x < picture.width; ++x)
        if (picture.At(x, y) >> bit & 1)
          plane[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      record.insert(record.end(), plane.begin(), plane.end());
    }
  }
  PutWord(record, 0);
  return record;
}

bool RecordHoldsPicture(std::span<const uint8_t> record, int width, int height) {
  if (record.size() < RecordHeaderSize + 4) return false;
  const int w = width - 1, h = height - 1;
  // The block's own size fields are what PutImage draws by, so they are
  // checked as well as the record's.
  if (Word(record, RecordWidthOffset) != w || Word(record, RecordHeightOffset) != h) return false;
  if (Word(record, RecordHeaderSize) != w || Word(record, RecordHeaderSize + 2) != h) return false;
  // Longer input passes, so bytes may follow the record.
  return record.size() >= RecordHeaderSize + ImageBlockSize(width, height);
}

bool RecordHasMarker(std::span<const uint8_t> record) {
  return record.size() > RecordMarkerOffset + 1 && record[RecordMarkerOffset] == RecordMarker &&
         record[RecordMarkerOffset + 1] == RecordMarker;
}

std::span<const uint8_t> RecordImageBlock(std::span<const uint8_t> record) {
  const int w = Word(record, RecordHeaderSize);
  const int h = Word(record, RecordHeaderSize + 2);
  return record.subspan(RecordHeaderSize, ImageBlockSize(w + 1, h + 1));
}

}  // namespace mirvolt
