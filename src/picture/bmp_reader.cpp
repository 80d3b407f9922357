#include "picture/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "state/app_state.h"

namespace mirvolt {

BmpFileHeader BmpFile;
BmpInfoHeader BmpInfo;
std::array<PaletteEntry, 256> BmpPalette{};
std::array<std::array<uint8_t, 3>, 256> BmpPalette8{};
uint32_t BmpPaletteCount = 0;

namespace {

// Header sizes that mean a layout of their own.
constexpr uint32_t CoreHeaderSize = 12;      // 16-bit width and height, 3-byte colours
constexpr uint32_t ShortestInfoHeader = 16;  // OS/2's shortest 32-bit header
constexpr uint32_t MasksInHeaderSize = 52;   // holds the red, green and blue masks
constexpr uint32_t AlphaInHeaderSize = 56;   // holds the alpha mask too
constexpr size_t LongestHeaderRead = 124;    // fields past this are not used
constexpr int64_t BitFieldMasksSize = 12;    // masks behind a shorter header

uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
int32_t LeSigned32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(Le32(bytes, at));
}

// One channel of a true-colour pixel: where its bits lie in the pixel value.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// The open picture: where its bytes come from and how its rows lie.
struct OpenPicture {
  bool open = false;
  bool from_file = false;
  File file;
  std::span<const uint8_t> bytes;
  int64_t size = 0;
  int64_t data_offset = 0;
  int64_t row_stride = 0;
  int64_t rows_total = 0;
  bool top_down = false;
  std::array<Channel, 3> channels{};  // red, green, blue
};
OpenPicture Picture;

BmpResult Refusal(std::string reason) { return BmpResult{std::move(reason), 0}; }

BmpResult SystemError(int error_number) {
  return BmpResult{FileErrorMessage(error_number), error_number};
}

// Reads up to out.size() bytes at `offset`; returns the count read (short at
// the end of the picture), or -1 with `failure` set.
int64_t ReadAt(int64_t offset, std::span<uint8_t> out, BmpResult& failure) {
  if (offset >= Picture.size || out.empty()) return 0;
  const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(out.size()), Picture.size - offset);
  if (!Picture.from_file) {
    std::memcpy(out.data(), Picture.bytes.data() + offset, static_cast<size_t>(wanted));
    return wanted;
  }
  if (const int error = Picture.file.Seek(offset); error != 0) {
    failure = SystemError(error);
    return -1;
  }
  const int64_t got = Picture.file.Read(out.first(static_cast<size_t>(wanted)));
  if (got < 0) failure = SystemError(Picture.file.error());
  return got;
}

// The bytes from `start` to the end of the picture, a chunk at a time, for
// the run-length decoders.
class ByteStream {
 public:
  explicit ByteStream(int64_t start)
      : position_(start),
        chunk_(static_cast<size_t>(std::clamp<int64_t>(Picture.size - start, 1, 64 * 1024))) {}
  // The next byte; false at the end of the data or after a read error.
  bool Next(uint8_t& byte) {
    if (next_ == filled_) {
      if (failed_) return false;
      const int64_t got = ReadAt(position_, chunk_, failure_);
      if (got <= 0) {
        failed_ = got < 0;
        return false;
      }
      position_ += got;
      filled_ = static_cast<size_t>(got);
      next_ = 0;
    }
    byte = chunk_[next_++];
    return true;
  }
  const BmpResult& failure() const { return failure_; }

 private:
  int64_t position_;
  std::vector<uint8_t> chunk_;
  size_t next_ = 0;
  size_t filled_ = 0;
  bool failed_ = false;
  BmpResult failure_;
};

bool MakeChannel(uint32_t mask, Channel& channel) {
  if (mask == 0) return false;
  channel.mask = mask;
  channel.shift = std::countr_zero(mask);
  channel.bits = std::popcount(mask);
  // The bits of a channel must lie side by side.
  return (mask >> channel.shift) == (channel.bits == 32 ? 0xFFFFFFFFu : (1u << channel.bits) - 1);
}

uint8_t ChannelValue8(uint32_t pixel, const Channel& channel) {
  const uint32_t value = (pixel & channel.mask) >> channel.shift;
  uint32_t eight_bit = 0;
  if (channel.bits >= 8) {
    eight_bit = value >> (channel.bits - 8);
  } else {
    // A narrow channel is widened by repeating its bits from the top, as
    // common decoders do: 5 bits v give v << 3 | v >> 2, so that 0 stays 0
    // and the largest value becomes 255.
    uint64_t repeated = 0;
    int filled = 0;
    while (filled < 8) {
      repeated = repeated << channel.bits | value;
      filled += channel.bits;
    }
    eight_bit = static_cast<uint32_t>(repeated >> (filled - 8));
  }
  return static_cast<uint8_t>(eight_bit);
}

void ClearPictureState() {
  Picture.file.Close();
  Picture = OpenPicture{};
  BmpFile = BmpFileHeader{};
  BmpInfo = BmpInfoHeader{};
  BmpPalette.fill(PaletteEntry{});
  BmpPalette8.fill({});
  BmpPaletteCount = 0;
}

bool DepthSupported(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The channels of a true-colour pixel: each mask's bits side by side,
// inside the pixel, and no bit in two masks.
bool MakeChannels(uint32_t red, uint32_t green, uint32_t blue, int bits) {
  const uint32_t pixel_mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  if (((red | green | blue) & ~pixel_mask) != 0 || (red & green) != 0 || (red & blue) != 0 ||
      (green & blue) != 0)
    return false;
  return MakeChannel(red, Picture.channels[0]) && MakeChannel(green, Picture.channels[1]) &&
         MakeChannel(blue, Picture.channels[2]);
}

std::string Number(int64_t value) { return std::to_string(value); }

// Reads and checks the headers and the colour table of the picture whose
// source has just been set up.
BmpResult ReadHeaders() {
  BmpResult failure;
  std::array<uint8_t, BmpFileHeaderSize + 4> start{};
  const int64_t got = ReadAt(0, start, failure);
  if (got < 0) return failure;
  if (got < 2 || start[0] != 'B' || start[1] != 'M') return Refusal("not a BMP picture");
  if (got < static_cast<int64_t>(start.size())) {
    return Refusal("BMP: the file ends inside its header");
  }
  const std::span<const uint8_t> file_header(start);
  BmpFile.signature = Le16(file_header, 0);
  BmpFile.fileSize = Le32(file_header, 2);
  BmpFile.reserved1 = Le16(file_header, 6);
  BmpFile.reserved2 = Le16(file_header, 8);
  BmpFile.pixelDataOffset = Le32(file_header, 10);

  const uint32_t header_size = Le32(file_header, 14);
  if (header_size != CoreHeaderSize && header_size < ShortestInfoHeader) {
    return Refusal("BMP: unsupported header size " + Number(header_size));
  }
  // The header is read at the size it states (up to the fields we use);
  // fields a short header lacks stay 0.
  std::array<uint8_t, LongestHeaderRead> info{};
  const size_t header_read = std::min<size_t>(header_size, LongestHeaderRead);
  if (ReadAt(BmpFileHeaderSize, std::span(info).first(header_read), failure) < 0) return failure;
  if (BmpFileHeaderSize + int64_t{header_size} > Picture.size) {
    return Refusal("BMP: the file ends inside its header");
  }
  const std::span<const uint8_t> fields(info);
  BmpInfo.headerSize = header_size;
  const bool core = header_size == CoreHeaderSize;
  if (core) {
    BmpInfo.width = Le16(fields, 4);
    BmpInfo.height = Le16(fields, 6);
    BmpInfo.planes = Le16(fields, 8);
    BmpInfo.bitsPerPixel = Le16(fields, 10);
  } else {
    BmpInfo.width = LeSigned32(fields, 4);
    BmpInfo.height = LeSigned32(fields, 8);
    BmpInfo.planes = Le16(fields, 12);
    BmpInfo.bitsPerPixel = Le16(fields, 14);
    BmpInfo.compression = Le32(fields, 16);
    BmpInfo.imageSize = Le32(fields, 20);
    BmpInfo.horizontalResolution = LeSigned32(fields, 24);
    BmpInfo.verticalResolution = LeSigned32(fields, 28);
    BmpInfo.coloursUsed = Le32(fields, 32);
    BmpInfo.importantColours = Le32(fields, 36);
  }

  const uint16_t bits = BmpInfo.bitsPerPixel;
  const uint32_t compression = BmpInfo.compression;
  // The compression first: a PNG or JPEG inside a BMP (compression 4 or 5)
  // states a depth of 0, and the compression is the reason it cannot be read.
  if (compression > BmpBitFields) {
    return Refusal("BMP: unsupported compression " + Number(compression));
  }
  if (!DepthSupported(bits)) return Refusal("BMP: unsupported bit depth " + Number(bits));
  if ((compression == BmpRle8 && bits != 8) || (compression == BmpRle4 && bits != 4) ||
      (compression == BmpBitFields && bits != 16 && bits != 32)) {
    return Refusal("BMP: compression " + Number(compression) + " with " + Number(bits) +
                   " bits per pixel");
  }
  const int64_t width = BmpInfo.width;
  const int64_t height = BmpInfo.height;
  if (width == 0) return Refusal("BMP: width 0");
  if (width < 0) return Refusal("BMP: negative width " + Number(width));
  if (width > BmpMaxSide) {
    return Refusal("BMP: width " + Number(width) + " over the limit of " + Number(BmpMaxSide));
  }
  if (height == 0) return Refusal("BMP: height 0");
  const int64_t rows = height < 0 ? -height : height;
  if (rows > BmpMaxSide) {
    return Refusal("BMP: height " + Number(height) + " over the limit of " + Number(BmpMaxSide));
  }

  // True-colour pixels: the byte order of 24 and plain 32 bits, 5-5-5 for
  // plain 16 bits, or the masks the file gives, inside a long header or
  // behind a short one.
  int64_t table_start = BmpFileHeaderSize + header_size;
  if (compression == BmpBitFields) {
    if (header_size >= MasksInHeaderSize) {
      BmpInfo.redMask = Le32(fields, 40);
      BmpInfo.greenMask = Le32(fields, 44);
      BmpInfo.blueMask = Le32(fields, 48);
      if (header_size >= AlphaInHeaderSize) BmpInfo.alphaMask = Le32(fields, 52);
    } else {
      std::array<uint8_t, BitFieldMasksSize> masks{};
      const int64_t masks_got = ReadAt(table_start, masks, failure);
      if (masks_got < 0) return failure;
      if (masks_got < BitFieldMasksSize) return Refusal("BMP: the file ends inside its header");
      BmpInfo.redMask = Le32(masks, 0);
      BmpInfo.greenMask = Le32(masks, 4);
      BmpInfo.blueMask = Le32(masks, 8);
      table_start += BitFieldMasksSize;
    }
  }
  if (bits >= 16) {
    const bool masked = compression == BmpBitFields;
    const bool sixteen = bits == 16;
    const uint32_t red = masked ? BmpInfo.redMask : sixteen ? 0x7C00u : 0x00FF0000u;
    const uint32_t green = masked ? BmpInfo.greenMask : sixteen ? 0x03E0u : 0x0000FF00u;
    const uint32_t blue = masked ? BmpInfo.blueMask : sixteen ? 0x001Fu : 0x000000FFu;
    if (!MakeChannels(red, green, blue, bits)) return Refusal("BMP: unsupported bit-field masks");
  }

  // The colour table: the colours used, or all the depth can address.
  int64_t entries = BmpInfo.coloursUsed;
  if (entries == 0 && bits <= 8) entries = int64_t{1} << bits;
  if (entries > BmpMaxPaletteCount) {
    return Refusal("BMP: colour table of " + Number(entries) + " entries (at most 256)");
  }
  const int entry_size = core ? 3 : 4;
  int64_t table_end = table_start + entries * entry_size;
  // The pixel data starts where the file header says. An offset inside the
  // colour table means a table shorter than announced; an offset before it
  // cannot be right, and the data is taken to follow the table.
  const int64_t stated_offset = BmpFile.pixelDataOffset;
  if (stated_offset >= table_end) {
    Picture.data_offset = stated_offset;
  } else if (stated_offset >= table_start) {
    entries = (stated_offset - table_start) / entry_size;
    table_end = table_start + entries * entry_size;
    Picture.data_offset = stated_offset;
  } else {
    Picture.data_offset = table_end;
  }
  if (table_end > Picture.size) return Refusal("BMP: the file ends inside its colour table");
  if (Picture.data_offset >= Picture.size) {
    return Refusal("BMP: the file ends before its pixel data");
  }
  std::array<uint8_t, BmpMaxPaletteCount * 4> raw_table{};
  const auto table = std::span(raw_table).first(static_cast<size_t>(entries * entry_size));
  if (ReadAt(table_start, table, failure) < 0) return failure;
  ConvertBmpPalette(table, entry_size);

  Picture.row_stride = BmpRowStride(width, bits);
  Picture.rows_total = rows;
  Picture.top_down = height < 0;
  return {};
}

BmpResult FinishOpen() {
  BmpResult result = ReadHeaders();
  if (!result.ok()) {
    ClearPictureState();
    return result;
  }
  Picture.open = true;
  return result;
}

// Decodes RLE8 or RLE4 data into the kept rows. Pixels past the width or
// above the kept rows are dropped; what the data does not reach stays 0.
BmpResult DecodeRunLength(PixelBuffer& pixels) {
  const bool four_bit = BmpInfo.compression == BmpRle4;
  const int64_t width = BmpInfo.width;
  const int64_t kept = pixels.rows;
  ByteStream stream(Picture.data_offset);
  int64_t x = 0;
  int64_t y = 0;  // rows in the order the file stores them
  // The stored row that file row y lands in, or nothing when it is not kept.
  auto line = [&]() -> uint8_t* {
    const int64_t row = Picture.top_down ? Picture.rows_total - 1 - y : y;
    if (row < 0 || row >= kept) return nullptr;
    return pixels.bytes.data() + row * pixels.row_stride;
  };
  auto put = [&](uint8_t* out, uint8_t value) {
    if (out != nullptr && x < width) {
      if (!four_bit) {
        out[x] = value;
      } else if (x % 2 == 0) {
        out[x / 2] = static_cast<uint8_t>((out[x / 2] & 0x0F) | value << 4);
      } else {
        out[x / 2] = static_cast<uint8_t>((out[x / 2] & 0xF0) | value);
      }
    }
    ++x;
  };
  uint8_t count = 0;
  uint8_t code = 0;
  for (;;) {
    // Bottom-up data beyond the kept rows draws nothing that is shown.
    if (y >= Picture.rows_total || (!Picture.top_down && y >= kept)) break;
    if (!stream.Next(count) || !stream.Next(code)) break;
    if (count > 0) {
      uint8_t* out = line();
      if (out == nullptr || x >= width) {
        x += count;
        continue;
      }
      for (int i = 0; i < count; ++i) {
        put(out, four_bit ? static_cast<uint8_t>(i % 2 == 0 ? code >> 4 : code & 0x0F) : code);
      }
      continue;
    }
    if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of picture
      break;
    } else if (code == 2) {  // move right and up
      uint8_t dx = 0;
      uint8_t dy = 0;
      if (!stream.Next(dx) || !stream.Next(dy)) break;
      x += dx;
      y += dy;
    } else {  // `code` pixels stored as they are, padded to a 16-bit word
      const int data_bytes = four_bit ? (code + 1) / 2 : code;
      uint8_t* out = line();
      bool ended = false;
      for (int i = 0; i < data_bytes; ++i) {
        uint8_t byte = 0;
        if (!stream.Next(byte)) {
          ended = true;
          break;
        }
        if (four_bit) {
          put(out, static_cast<uint8_t>(byte >> 4));
          if (2 * i + 1 < code) put(out, static_cast<uint8_t>(byte & 0x0F));
        } else {
          put(out, byte);
        }
      }
      uint8_t pad = 0;
      if (ended || (data_bytes % 2 == 1 && !stream.Next(pad))) break;
    }
  }
  if (!stream.failure().ok()) return stream.failure();
  return {};
}

}  // namespace

int64_t BmpRowStride(int64_t width, int bits_per_pixel) {
  return (width * bits_per_pixel + 31) / 32 * 4;
}

BmpResult OpenBmpFile(std::string_view path) {
  ClearPictureState();
  Picture.from_file = true;
  if (const int error = Picture.file.Open(path, File::Access::Read); error != 0) {
    ClearPictureState();
    return SystemError(error);
  }
  Picture.size = Picture.file.Size();
  if (Picture.size < 0) {
    const BmpResult failure = SystemError(Picture.file.error());
    ClearPictureState();
    return failure;
  }
  return FinishOpen();
}

BmpResult OpenBmpBytes(std::span<const uint8_t> bytes) {
  ClearPictureState();
  Picture.bytes = bytes;
  Picture.size = static_cast<int64_t>(bytes.size());
  return FinishOpen();
}

BmpResult ReadBmpPixelData(PixelBuffer& pixels) {
  pixels = PixelBuffer{};
  if (!Picture.open) return Refusal("BMP: no picture is open");
  const int64_t kept = std::min<int64_t>(Picture.rows_total, BmpKeptRows);
  const int64_t kept_bytes = kept * Picture.row_stride;
  const size_t buffer_size =
      std::max<size_t>(static_cast<size_t>(kept_bytes), PixelBufferMinimumSize);
  pixels.row_stride = Picture.row_stride;
  pixels.rows = static_cast<int>(kept);
  // The lowest rows come first in a bottom-up file and last in a top-down
  // one; a top-down block is turned over so that the lowest row leads.
  const int64_t first_row = Picture.top_down ? Picture.rows_total - kept : 0;
  const int64_t first_byte = Picture.data_offset + first_row * Picture.row_stride;
  const bool run_length = BmpInfo.compression == BmpRle8 || BmpInfo.compression == BmpRle4;
  if (!Picture.from_file && !Picture.top_down && !run_length) {
    // A bottom-up picture in memory: its rows taken as they lie, zeros
    // after whatever a short file lacks.
    const int64_t present = std::clamp<int64_t>(Picture.size - first_byte, 0, kept_bytes);
    const auto rows = Picture.bytes.subspan(static_cast<size_t>(present > 0 ? first_byte : 0),
                                            static_cast<size_t>(present));
    pixels.bytes.reserve(buffer_size);
    pixels.bytes.assign(rows.begin(), rows.end());
    pixels.bytes.resize(buffer_size, 0);
    return {};
  }
  pixels.bytes.assign(buffer_size, 0);
  if (run_length) return DecodeRunLength(pixels);
  BmpResult failure;
  if (!Picture.top_down) {
    const auto block = std::span(pixels.bytes).first(static_cast<size_t>(kept_bytes));
    if (ReadAt(first_byte, block, failure) < 0) return failure;
    return {};
  }
  std::vector<uint8_t> block(static_cast<size_t>(kept_bytes), 0);
  if (ReadAt(first_byte, block, failure) < 0) return failure;
  const auto stride = static_cast<size_t>(Picture.row_stride);
  for (size_t row = 0; row < static_cast<size_t>(kept); ++row) {
    std::memcpy(pixels.bytes.data() + row * stride,
                block.data() + (static_cast<size_t>(kept) - 1 - row) * stride, stride);
  }
  return {};
}

void CloseBmpPicture() {
  Picture.file.Close();
  Picture.open = false;
  Picture.from_file = false;
  Picture.bytes = {};
}

bool BmpPictureOpen() { return Picture.open; }

BmpResult ReadBmpPixels(PixelBuffer& pixels) {
  BmpResult result = OpenBmpPicture();
  if (result.ok()) result = ReadBmpPixelData(pixels);
  CloseBmpPicture();
  return result;
}

void ConvertBmpPalette(std::span<const uint8_t> raw_table, int entry_size) {
  BmpPalette.fill(PaletteEntry{});
  BmpPalette8.fill({});
  const size_t count =
      std::min<size_t>(raw_table.size() / static_cast<size_t>(entry_size), BmpMaxPaletteCount);
  for (size_t i = 0; i < count; ++i) {
    const auto entry = raw_table.subspan(i * static_cast<size_t>(entry_size), 3);
    BmpPalette[i] =
        PaletteEntry{static_cast<uint8_t>(entry[2] >> 2), static_cast<uint8_t>(entry[1] >> 2),
                     static_cast<uint8_t>(entry[0] >> 2)};
    BmpPalette8[i] = {entry[2], entry[1], entry[0]};
  }
  BmpPaletteCount = static_cast<uint32_t>(count);
}

PaletteEntry BmpTrueColourPixel(std::span<const uint8_t> row, int64_t x) {
  const std::array<uint8_t, 3> c = BmpTrueColourPixel8(row, x);
  return PaletteEntry{static_cast<uint8_t>(c[0] >> 2), static_cast<uint8_t>(c[1] >> 2),
                      static_cast<uint8_t>(c[2] >> 2)};
}

std::array<uint8_t, 3> BmpTrueColourPixel8(std::span<const uint8_t> row, int64_t x) {
  const int bits = BmpInfo.bitsPerPixel;
  const int bytes_per_pixel = bits / 8;
  if ((bits != 16 && bits != 24 && bits != 32) || x < 0 ||
      (x + 1) * bytes_per_pixel > std::ssize(row))
    return {};
  const uint8_t* pixel = row.data() + x * bytes_per_pixel;
  uint32_t value = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8;
  if (bytes_per_pixel >= 3) value |= static_cast<uint32_t>(pixel[2]) << 16;
  if (bytes_per_pixel == 4) value |= static_cast<uint32_t>(pixel[3]) << 24;
  return {ChannelValue8(value, Picture.channels[0]), ChannelValue8(value, Picture.channels[1]),
          ChannelValue8(value, Picture.channels[2])};
}

void ResetBmpReader() { ClearPictureState(); }

BmpResult ReadBmpRows(int64_t first_row, int64_t count, PixelBuffer& pixels) {
  pixels = PixelBuffer{};
  if (!Picture.open) return Refusal("BMP: no picture is open");
  first_row = std::clamp<int64_t>(first_row, 0, Picture.rows_total);
  count = std::clamp<int64_t>(count, 0, Picture.rows_total - first_row);
  const auto stride = static_cast<size_t>(Picture.row_stride);
  pixels.row_stride = Picture.row_stride;
  if (BmpInfo.compression == BmpRle8 || BmpInfo.compression == BmpRle4) {
    // The runs are decoded from their start up to the last row wanted, and
    // the rows below the band dropped.
    pixels.rows = static_cast<int>(first_row + count);
    pixels.bytes.assign(static_cast<size_t>(first_row + count) * stride, 0);
    BmpResult result = DecodeRunLength(pixels);
    pixels.bytes.erase(pixels.bytes.begin(),
                       pixels.bytes.begin() + static_cast<std::ptrdiff_t>(first_row) *
                                                  static_cast<std::ptrdiff_t>(stride));
    pixels.rows = static_cast<int>(count);
    return result;
  }
  pixels.rows = static_cast<int>(count);
  pixels.bytes.assign(static_cast<size_t>(count) * stride, 0);
  BmpResult failure;
  if (!Picture.top_down) {
    if (ReadAt(Picture.data_offset + first_row * Picture.row_stride, pixels.bytes, failure) < 0)
      return failure;
    return {};
  }
  // Stored top to bottom: the band is the block that ends `first_row` rows
  // before the file's last row, turned over.
  std::vector<uint8_t> block(pixels.bytes.size(), 0);
  const int64_t top = Picture.rows_total - first_row - count;
  if (ReadAt(Picture.data_offset + top * Picture.row_stride, block, failure) < 0) return failure;
  for (size_t row = 0; row < static_cast<size_t>(count); ++row) {
    std::memcpy(pixels.bytes.data() + row * stride,
                block.data() + (static_cast<size_t>(count) - 1 - row) * stride, stride);
  }
  return {};
}

}  // namespace mirvolt
