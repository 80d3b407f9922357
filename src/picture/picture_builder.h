// What the PNG, JPEG and GIF readers share: the bytes they decode, and the
// builder that turns the rows a decoding library hands out into the very
// form the BMP reader gives (a paletted picture as indices and its colour
// table, anything else as true colour), so that colour matching, the panel
// and the converters run the same code for every kind of file.
//
// Unless the picture is fitted, the builder keeps what the panel can show
// of an unscaled picture: its lowest 200 rows, as the BMP reader does. With
// fitting it scales the picture to fill as much of the panel as its shape
// allows: shrinking averages areas, growing takes the nearest pixel. Either
// way its memory is that of the kept or fitted rows, whatever the size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/bmp_reader.h"
#include "platform/files.h"

namespace mirvolt {

// Pictures larger than this are refused before anything is decoded.
constexpr int64_t MaxPicturePixels = 100'000'000;

// The bytes of one picture file, from an open File or from memory.
struct PictureInput {
  File* file = nullptr;
  std::span<const uint8_t> bytes;
  size_t position = 0;
  int error = 0;  // the system's error number after a failed read
  // Reads up to out.size() bytes; returns the count (0 at the end), or -1.
  int64_t Read(std::span<uint8_t> out);
};

// An 8-bit red, green, blue colour, as the libraries give them.
struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// How a picture is to be placed: as it is, or fitted to the panel, whose
// picture pixels are `pixel_width` screen pixels wide (2 in "Color" and
// "Grey Scale", 1 in "Black & White").
struct FitRequest {
  bool fit = false;
  int pixel_width = 2;
  // Shrinking averages linear light, as the eye mixes neighbouring pixels,
  // instead of the stored sRGB values (the best conversion asks for it).
  bool linear = false;
};

// The size of a fitted picture in picture pixels, for a picture of the
// given size as it is to be seen.
struct FittedSize {
  int width = 0;
  int height = 0;
};
FittedSize FitToPanel(int64_t width, int64_t height, int pixel_width);

// The picture a library decodes, as far as the builder needs to know it.
// `width` and `height` are the size of the rows handed over; `shown_width`
// and `shown_height` the picture's own size before a library's scaling,
// turned by the orientation, which decides the fitted size.
struct SourceShape {
  int64_t width = 0;
  int64_t height = 0;
  int64_t shown_width = 0;
  int64_t shown_height = 0;
  // 1 as the rows lie; 2 to 8 as an EXIF orientation tag names them.
  int orientation = 1;
  // The pixel shape the file states: its pixels per unit along the stored
  // rows and down the stored columns, in any unit the two share; 0 when it
  // states none. A multicolour picture written as a PC picture says its
  // pixels are twice as wide as high this way.
  int64_t density_x = 0;
  int64_t density_y = 0;
  bool paletted = false;
  std::vector<Rgb8> palette;  // at most 256 entries
};

// Sets shown_width and shown_height from `width` and `height`: widened or
// heightened by the stated pixel shape, then turned by the orientation. A
// shape more than MaxPixelShape times wider than high, or higher than wide,
// is taken for a stray value and the pixels for square.
constexpr int64_t MaxPixelShape = 16;
void SetShownSize(SourceShape& shape);

// Refuses a picture too large to be read, with a sentence naming `format`.
BmpResult CheckPictureSize(const std::string& format, int64_t width, int64_t height);

// The result: an uncompressed BMP image in memory, for OpenBmpBytes, and
// where its lowest row and first column go in the panel.
struct BuiltPicture {
  std::vector<uint8_t> bmp;
  int left = 0;    // screen column of the first pixel
  int bottom = 0;  // screen row of the lowest row
};

class PictureBuilder {
 public:
  explicit PictureBuilder(FitRequest request) : request_(request) {}
  // Takes the picture's shape; refuses a picture over the limits.
  BmpResult Start(const std::string& format, SourceShape shape);
  // Row y (0 at the top, as handed over) of `shape.width` pixels: indices
  // for a paletted picture, else red, green, blue triples. Rows may come in
  // any order (interlaced files); a row given twice is taken twice.
  void Row(int64_t y, std::span<const uint8_t> pixels) { Pixels(y, pixels, 0, 1); }
  // Part of row y: pixel i of `pixels` is pixel first_x + i * x_step of
  // the row, as a pass of an interlaced PNG holds them.
  void Pixels(int64_t y, std::span<const uint8_t> pixels, int64_t first_x, int64_t x_step);
  // The pixels handed over so far; 0 x 0 until Start.
  BuiltPicture Finish();

  int64_t width() const { return shape_.width; }

 private:
  struct Weight {
    int index = 0;  // the output pixel or row
    uint32_t weight = 0;
  };
  // For each source position, the output positions it adds to.
  struct AxisMap {
    std::vector<uint32_t> first;  // into `weights`, one more than positions
    std::vector<Weight> weights;
    uint64_t total = 0;  // the weight every output position receives
    bool nearest = false;
  };
  static AxisMap MapAxis(int64_t source, int output);
  void Put(int64_t x, int64_t y, const uint8_t* pixel);
  Rgb8 Colour(const uint8_t* pixel) const;

  FitRequest request_;
  SourceShape shape_;
  int64_t out_width_ = 0;   // the picture's width as it is seen or fitted
  int64_t out_height_ = 0;  // its height
  // Kept unscaled: the lowest rows, lowest first, as a BMP stores them.
  int64_t kept_rows_ = 0;
  int64_t stride_ = 0;
  size_t rows_offset_ = 0;  // where the rows start in `rows_`, after the headers
  std::vector<uint8_t> rows_;
  // Fitted: sums of weighted colours per output pixel, or, when both axes
  // only grow a paletted picture, the index each output pixel takes.
  AxisMap x_map_, y_map_;
  bool keep_indices_ = false;
  std::vector<uint64_t> sums_;
  std::vector<uint8_t> indices_;
  bool started_ = false;
};

}  // namespace mirvolt
