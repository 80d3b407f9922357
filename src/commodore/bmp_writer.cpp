#include "commodore/bmp_writer.h"

#include <cerrno>

#include "commodore/layouts.h"
#include "platform/files.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/menu.h"

namespace mirvolt {

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr size_t TableEntries = 256;
constexpr size_t PixelDataOffset = FileHeaderSize + InfoHeaderSize + 4 * TableEntries;
// 72 dots per inch; a multicolour pixel is twice as wide as it is high.
constexpr int32_t PixelsPerMetre = 2835;
// Gives up looking for a free name after this many tries.
constexpr int MaxNameNumber = 9999;

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

// Hires pictures keep every screen pixel; the others are multicolour
// pictures, each pixel two screen pixels wide.
FrameKind KindShownBy(uint16_t choice) {
  if (choice == ChoiceHires) return FrameKind::Hires;
  if (choice == ChoiceCurrent && App.ConvertedMode == ModeBlackWhite) return FrameKind::Hires;
  return FrameKind::Multicolour;
}

}  // namespace

std::vector<uint8_t> ViewerPictureBmp(uint16_t choice) {
  return ViewerFrameBmp(Screen(), KindShownBy(choice));
}

std::vector<uint8_t> ViewerFrameBmp(const Framebuffer& frame, FrameKind kind) {
  if (frame.mode != DisplayMode::Colour256 || frame.width != PictureWidth ||
      frame.height != PictureHeight ||
      frame.pixels.size() != static_cast<size_t>(PictureWidth * PictureHeight))
    return {};
  const bool multicolour = kind == FrameKind::Multicolour;
  const int width = multicolour ? MulticolourWidth : PictureWidth;
  const int step = PictureWidth / width;
  // Both widths are whole multiples of four bytes: rows need no padding.
  const size_t stride = static_cast<size_t>(width);
  const size_t image_size = stride * PictureHeight;

  std::vector<uint8_t> bytes(PixelDataOffset + image_size, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  Put32(bytes, 10, static_cast<uint32_t>(PixelDataOffset));

  Put32(bytes, 14, static_cast<uint32_t>(InfoHeaderSize));
  Put32(bytes, 18, static_cast<uint32_t>(width));
  Put32(bytes, 22, static_cast<uint32_t>(PictureHeight));  // rows stored bottom-up
  Put16(bytes, 26, 1);                                     // planes
  Put16(bytes, 28, 8);                                     // bits per pixel
  Put32(bytes, 30, 0);                                     // uncompressed
  Put32(bytes, 34, static_cast<uint32_t>(image_size));
  Put32(bytes, 38, static_cast<uint32_t>(PixelsPerMetre / step));
  Put32(bytes, 42, static_cast<uint32_t>(PixelsPerMetre));
  Put32(bytes, 46, static_cast<uint32_t>(TableEntries));
  Put32(bytes, 50, 0);

  // The table holds the colours the frame shows, blue, green, red, unused.
  for (size_t i = 0; i < TableEntries; ++i) {
    const auto rgb = ShownColour(frame, static_cast<uint8_t>(i));
    const size_t at = FileHeaderSize + InfoHeaderSize + 4 * i;
    bytes[at] = rgb[2];
    bytes[at + 1] = rgb[1];
    bytes[at + 2] = rgb[0];
  }

  for (int y = 0; y < PictureHeight; ++y) {
    const size_t row = PixelDataOffset + static_cast<size_t>(PictureHeight - 1 - y) * stride;
    for (int x = 0; x < width; ++x)
      bytes[row + static_cast<size_t>(x)] =
          frame.pixels[static_cast<size_t>(y * PictureWidth + x * step)];
  }
  return bytes;
}

std::string FreeBmpName(std::string_view base, const std::string& folder) {
  const std::string stem(base);
  std::string name = stem + ".BMP";
  for (int n = 1; FindEntry(folder, name) && n <= MaxNameNumber; ++n)
    name = stem + "-" + std::to_string(n) + ".BMP";
  return name;
}

BmpWriteResult WriteNewBmp(std::string_view base, const std::vector<uint8_t>& bytes,
                           const std::string& folder) {
  BmpWriteResult result;
  for (int tries = 0; tries < 3; ++tries) {
    result.name = FreeBmpName(base, folder);
    result.error = WriteFileWhole(Join(folder, result.name), bytes, ExistingTarget::Keep);
    // A file of that name appeared after the look: take the next one.
    if (result.error != EEXIST) break;
  }
  return result;
}

}  // namespace mirvolt
