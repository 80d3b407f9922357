// The two small pictures that travel at the end of the program file, and
// the record each is kept in there and in its fallback file.
//
// A record (words 16-bit little-endian):
//   offset 0   1 byte   12
//   offset 1   2 bytes  the marker "xx"
//   offset 3   9 bytes  a text tag, never read
//   offset 12  word     W: width - 1
//   offset 14  word     H: height - 1
//   offset 16           the image block as PutImage draws it in the
//                       16-colour mode: W, H, four plane rows of
//                       (W + 8) / 8 bytes for each row from the top (colour
//                       bit 3 first, leftmost pixel in the most significant
//                       bit), then two unused bytes.
// Picture 1's record is followed by picture 2's at the very end of the
// program file, so each starts a fixed distance before the end.
//
// The pictures themselves are text art in src/app/stored_pictures, one
// character per Commodore colour; the build turns them into records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

constexpr int StoredPictureCount = 2;
constexpr int StoredPictureWidth = 71;
// Heights by picture number; index 0 is unused.
constexpr std::array<int, 3> StoredPictureHeights = {0, 68, 69};
// Names by picture number: the fallback file is the name followed by ".map".
inline constexpr std::array<std::string_view, 3> StoredPictureNames = {"", "LOGO", "KV"};
inline constexpr std::string_view FallbackExtension = ".map";

constexpr size_t RecordHeaderSize = 16;
constexpr size_t RecordMarkerOffset = 1;
constexpr uint8_t RecordFirstByte = 12;
constexpr uint8_t RecordMarker = 'x';
constexpr size_t RecordTagOffset = 3;
constexpr size_t RecordTagSize = 9;
constexpr size_t RecordWidthOffset = 12;
constexpr size_t RecordHeightOffset = 14;

// Bytes of one plane row, and of the image block PutImage takes for a
// picture of the given size.
constexpr size_t PlaneRowBytes(int width) { return static_cast<size_t>((width - 1 + 8) / 8); }
constexpr size_t ImageBlockSize(int width, int height) {
  return 4 + 4 * PlaneRowBytes(width) * static_cast<size_t>(height) + 2;
}
constexpr size_t RecordSize(int picture) {
  return RecordHeaderSize +
         ImageBlockSize(StoredPictureWidth, StoredPictureHeights[static_cast<size_t>(picture)]);
}

// Distance of each record's start from the end of the program file, by
// picture number.
constexpr std::array<uint32_t, 3> StoredPictureDistances = {0, 4976, 2506};
static_assert(RecordSize(2) == StoredPictureDistances[2]);
static_assert(RecordSize(1) + RecordSize(2) == StoredPictureDistances[1]);

// The characters of the text art, indexed by colour number.
inline constexpr std::string_view ArtColourCharacters = ".WrcpgbyonRdmGBl";

// A picture as colour numbers, row by row from the top.
struct ArtPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height colour numbers
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

struct ArtResult {
  ArtPicture picture;
  std::string error;  // a sentence naming the line; empty when the art is good
  bool ok() const { return error.empty(); }
};

// Reads text art: lines starting with # and blank lines are skipped, every
// other line is one row of pixels, each character one colour of
// ArtColourCharacters. Every row must be `width` long and there must be
// `height` rows.
ArtResult ParsePictureArt(std::string_view text, int width, int height);

// The record of a picture, the tag naming it.
std::vector<uint8_t> BuildPictureRecord(const ArtPicture& picture, std::string_view tag);

// True when `record` holds the whole record of a picture of `width` x
// `height`: the size fields of the record and of its image block both say
// so, and the block is all there. The marker is not looked at.
bool RecordHoldsPicture(std::span<const uint8_t> record, int width, int height);

// True when the record starts with the marker that tells a record from
// whatever else ends a program file.
bool RecordHasMarker(std::span<const uint8_t> record);

// The image block inside a record that RecordHoldsPicture accepted.
std::span<const uint8_t> RecordImageBlock(std::span<const uint8_t> record);

}  // namespace mirvolt
