// The BMP reader: headers, colour table and pixel rows of the PC picture the
// user opened.
//
// What is read: Windows bitmaps with 1, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed (16 bits as 5-5-5), RLE8 or RLE4 compressed, or with bit-field
// masks at 16 or 32 bits (any masks whose bits lie side by side);
// information headers of 40 bytes and all the longer kinds (52, 56, 108, 124
// and OS/2's 16 to 64), and the 12-byte core header with three-byte colour
// entries; rows stored bottom-up or top-down. Anything else is refused with a
// sentence that says why. Nothing the file says is trusted for a size: every
// read is bounded, and only the 200 rows that the panel can show are kept.
//
// One picture is open at a time, from OpenBmpPicture (or OpenBmpFile,
// OpenBmpBytes) until CloseBmpPicture. Its headers stay in BmpInfo, its
// colours in BmpPalette, until the next open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace mirvolt {

// The outcome of a reading. `error` is empty when all went well; otherwise a
// sentence for the message box: the system's message when the file could not
// be opened or read (`system_error` holds its number then), or the reason a
// file is no picture we can show ("not a BMP picture", "BMP: unsupported
// compression 4", ...).
struct BmpResult {
  std::string error;
  int system_error = 0;
  bool ok() const { return error.empty(); }
};

// The file header, 14 bytes at the start of the file.
struct BmpFileHeader {
  uint16_t signature = 0;  // "BM", read little-endian: 0x4D42
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t pixelDataOffset = 0;  // from the start of the file
};
constexpr int64_t BmpFileHeaderSize = 14;

// The information header as read. A 12-byte core header fills headerSize,
// width, height, planes and bitsPerPixel; a header shorter than 56 bytes
// leaves the fields it does not hold at 0. The masks come from the header
// itself (52 bytes and longer) or from the 12 bytes behind a shorter one;
// they are used only with bit-field compression.
struct BmpInfoHeader {
  uint32_t headerSize = 0;           // offset 14
  int32_t width = 0;                 // 18
  int32_t height = 0;                // 22; negative for rows stored top to bottom
  uint16_t planes = 0;               // 26
  uint16_t bitsPerPixel = 0;         // 28
  uint32_t compression = 0;          // 30
  uint32_t imageSize = 0;            // 34
  int32_t horizontalResolution = 0;  // 38
  int32_t verticalResolution = 0;    // 42
  uint32_t coloursUsed = 0;          // 46
  uint32_t importantColours = 0;     // 50
  uint32_t redMask = 0;              // 54
  uint32_t greenMask = 0;            // 58
  uint32_t blueMask = 0;             // 62
  uint32_t alphaMask = 0;            // 66
};

// Values of `compression`.
constexpr uint32_t BmpUncompressed = 0;
constexpr uint32_t BmpRle8 = 1;
constexpr uint32_t BmpRle4 = 2;
constexpr uint32_t BmpBitFields = 3;

// Limits of what is read.
constexpr int64_t BmpMaxSide = 32768;    // pixels, width and height
constexpr int BmpMaxPaletteCount = 256;  // colour-table entries
constexpr int BmpKeptRows = 200;         // the rows the panel can show
// PixelBuffer is never smaller than this, so that code reading a fixed
// count of bytes from it stays inside it.
constexpr size_t PixelBufferMinimumSize = 65535;

// The headers of the picture opened last; all zero after a refusal.
extern BmpFileHeader BmpFile;
extern BmpInfoHeader BmpInfo;
// Its colour table in 6-bit units. Every entry past the ones the file holds
// is black: nothing of the previous picture remains.
extern std::array<PaletteEntry, 256> BmpPalette;
// The same colours as the file gives them, red, green and blue in 8 bits.
extern std::array<std::array<uint8_t, 3>, 256> BmpPalette8;
// The number of colour-table entries read from the file (0 to 256).
extern uint32_t BmpPaletteCount;

// The pixel rows kept of the picture: the lowest min(height, 200) rows,
// lowest first, each `row_stride` bytes as in the file (a row's bits rounded
// up to whole 32-bit words), for top-down pictures as well, and with
// compressed pictures already decoded. `bytes` holds at least
// PixelBufferMinimumSize bytes; whatever the file did not supply is 0.
struct PixelBuffer {
  std::vector<uint8_t> bytes;
  int64_t row_stride = 0;
  int rows = 0;
  std::span<const uint8_t> Row(int row) const {
    return std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(row * row_stride),
                                                   static_cast<size_t>(row_stride));
  }
};

// Bytes per stored pixel row for a width and bit depth, in 64-bit arithmetic.
int64_t BmpRowStride(int64_t width, int bits_per_pixel);

// Opens the picture App.PictureName names (letter case not minded): its
// BMP, or the PNG, JPEG or GIF chosen for it, fitted when App.FitPicture
// says so (picture/picture_file.h), and reads its headers and colour table
// into BmpInfo, BmpPalette and BmpPaletteCount. On success the picture
// stays open for ReadBmpPixelData; on failure it is closed and BmpInfo,
// BmpPalette and BmpPaletteCount are all zero.
BmpResult OpenBmpPicture();
// The same for a file named by its path.
BmpResult OpenBmpFile(std::string_view path);
// The same for a picture already in memory; `bytes` must stay valid until
// CloseBmpPicture.
BmpResult OpenBmpBytes(std::span<const uint8_t> bytes);

// Reads the pixel data of the open picture into a new PixelBuffer. A file
// that ends early is no error: the rows it lacks are 0.
BmpResult ReadBmpPixelData(PixelBuffer& pixels);
void CloseBmpPicture();
bool BmpPictureOpen();
// OpenBmpPicture, ReadBmpPixelData, CloseBmpPicture: reads the picture named
// App.PictureName again, as a converter does at its start.
BmpResult ReadBmpPixels(PixelBuffer& pixels);

// Converts raw colour-table entries (blue, green, red, and a fourth byte when
// entry_size is 4) into BmpPalette, at most 256 of them, 8-bit values
// shifted right by 2. Sets BmpPaletteCount to the number converted and makes
// the rest of BmpPalette black.
void ConvertBmpPalette(std::span<const uint8_t> raw_table, int entry_size);

// The colour of pixel x of a stored 16-, 24- or 32-bit row, in 6-bit units, by the
// open picture's byte order or bit-field masks. Black for other depths or an
// x beyond the row.
PaletteEntry BmpTrueColourPixel(std::span<const uint8_t> row, int64_t x);
// The same in 8 bits, red, green, blue; 6-bit units are these shifted
// right by 2.
std::array<uint8_t, 3> BmpTrueColourPixel8(std::span<const uint8_t> row, int64_t x);

// Puts the reader back to its start: no picture open, everything zero.
void ResetBmpReader();

// Rows first_row to first_row + count - 1 of the open picture (0 is the
// lowest), as ReadBmpPixelData gives them, for walking a picture taller
// than the panel a band at a time.
BmpResult ReadBmpRows(int64_t first_row, int64_t count, PixelBuffer& pixels);

}  // namespace mirvolt
