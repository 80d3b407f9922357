/*
 * Builds a PNG entirely in memory, then writes it to disk in one go. Both SavePng overloads lay
 * the picture out as raw rows, each led by a filter byte, and hand them to EncodePng, which wraps
 * header, optional tables and picture data in chunks with checksums. WriteFile then puts the bytes
 * on disk. Errors travel back as a returned sentence, and an empty string means success.
 */
#include "platform/png_writer.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace mirvolt {
namespace {

// The usual reflected CRC-32, which PNG asks for, one table lookup a byte. The inversion on the
// way in and out cancels between calls, so passing an earlier result as `crc` continues that
// checksum.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data; hence `start` is
// taken after the length is written. An empty IEND becomes 12 bytes: four zeros, the four letters,
// and AE 42 60 82.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: screenshots are for tests
// and for looking at, so size matters less than having no dependency.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // Runs at least once, so that even empty input gets the final block the stream needs.
  do {
    // A stored block gives its length in 16 bits. 70000 bytes become a block of 65535 with flag 0
    // and one of 4465 with flag 1.
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    // Low byte first, unlike the rest of PNG, then the complement as a check: 4465 is 0x1171,
    // written 71 11 8E EE.
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length & 0xFF));
    out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 over the uncompressed bytes, which ends a zlib stream. The modulus keeps both sums
  // within 16 bits, so they pack into one value; a single zero byte gives 00 01 00 01.
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// The whole file: signature, header, the optional chunks that come before
// the picture data (colour table, transparency), the data and the end.
std::vector<uint8_t> EncodePng(
    size_t width, size_t height, uint8_t colour_type,
    const std::vector<std::pair<const char*, std::vector<uint8_t>>>& extra,
    const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, colour_type, 0, 0, 0});  // 8 bits a sample
  Chunk(png, "IHDR", header);
  // Written in the caller's order, which matters: PLTE has to come before tRNS.
  for (const auto& [type, data] : extra) Chunk(png, type, data);
  Chunk(png, "IDAT", ZlibStored(raw));
  Chunk(png, "IEND", {});
  return png;
}

std::string WriteFile(const std::vector<uint8_t>& png, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file)
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so a full disk may show only here; the stream is
  // therefore tested again afterwards.
  if (file) file.close();
  if (!file) return path + ": " + std::strerror(errno);
  return {};
}

// Colour types as the PNG header codes them: 2 stores red, green and blue for each pixel, 3 stores
// one index into PLTE.
constexpr uint8_t TrueColour = 2;
constexpr uint8_t Paletted = 3;

}  // namespace

std::string SavePng(const Framebuffer& screen, const std::string& path) {
  const auto width = static_cast<size_t>(screen.width);
  const auto height = static_cast<size_t>(screen.height);
  std::vector<uint8_t> raw;
  // One filter byte and three colour bytes a pixel: 320 x 200 needs 961 * 200 = 192200 bytes.
  raw.reserve((width * 3 + 1) * height);
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (size_t x = 0; x < width; ++x) {
      const auto rgb = ShownColour(screen, screen.pixels[y * width + x]);
      raw.insert(raw.end(), rgb.begin(), rgb.end());
    }
  }
  return WriteFile(EncodePng(width, height, TrueColour, {}, raw), path);
}

std::string SavePng(const PalettedPicture& picture, const std::string& path) {
  // Must come before the casts below, which would turn a negative size into a huge one.
  if (picture.width <= 0 || picture.height <= 0)
    return path + ": a picture of " + std::to_string(picture.width) + " x " +
           std::to_string(picture.height) + " pixels has nothing to write";
  const auto width = static_cast<size_t>(picture.width);
  const auto height = static_cast<size_t>(picture.height);
  // The row copies further down rely on this count to stay inside `pixels`.
  if (picture.pixels.size() != width * height)
    return path + ": the picture holds " + std::to_string(picture.pixels.size()) + " pixels, not " +
           std::to_string(width * height);
  if (picture.colours.empty() || picture.colours.size() > 256)
    return path + ": a colour table of " + std::to_string(picture.colours.size()) +
           " colours cannot be written";
  for (const uint8_t pixel : picture.pixels)
    if (pixel >= picture.colours.size())
      return path + ": colour " + std::to_string(pixel) + " is not in the colour table";

  std::vector<uint8_t> table;
  for (const auto& rgb : picture.colours) table.insert(table.end(), rgb.begin(), rgb.end());
  std::vector<std::pair<const char*, std::vector<uint8_t>>> extra = {{"PLTE", table}};
  // An index outside the table, such as the default -1, writes no tRNS chunk and leaves the
  // picture opaque.
  if (picture.transparent >= 0 &&
      static_cast<size_t>(picture.transparent) < picture.colours.size()) {
    // Alpha of the table's first entries; the ones after the last given are opaque.
    std::vector<uint8_t> alpha(static_cast<size_t>(picture.transparent) + 1, 255);
    // With `transparent` 2 the chunk holds 255, 255, 0.
    alpha.back() = 0;
    extra.emplace_back("tRNS", alpha);
  }
  std::vector<uint8_t> raw;
  raw.reserve((width + 1) * height);
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(width));
  }
  return WriteFile(EncodePng(width, height, Paletted, extra, raw), path);
}

}  // namespace mirvolt
