/*
 * Gathers decoded rows, in whatever order they come, and produces an uncompressed bottom-up BMP in
 * memory with its position in the panel. Start has to run first: it checks the shape and picks one
 * of three stores, the BMP's own rows when unscaled, colour indices when a paletted picture grows
 * along both axes, or weighted colour sums otherwise. Pixels passes what it gets to Put, which
 * turns the position by the orientation and writes to that store, except that whole upright
 * unscaled rows are copied directly. Finish then adds headers to the rows, or turns the indices or
 * sums into a new BMP and centres it.
 */
#include "picture/picture_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "picture/original_panel.h"

namespace mirvolt {

namespace {

constexpr int PanelScreenWidth = 320;
constexpr int64_t BmpHeadersSize = BmpFileHeaderSize + 40;

// Low byte first, as BMP fields are stored; bits above the sixteenth are dropped. The caller must
// have sized `out` already.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Start reserves this much room and PutBmpHeaders later writes the same offset into the file, so
// the depth and palette size must not change in between. A 16-entry table adds 64 bytes; at 24
// bits the palette is ignored.
size_t BmpDataOffset(int bits, const std::vector<Rgb8>& palette) {
  return static_cast<size_t>(BmpHeadersSize) + (bits == 8 ? 4 * palette.size() : 0);
}

// The headers and colour table of an uncompressed bottom-up BMP, written
// over the zeroed front of `out`, whose pixel rows follow them.
void PutBmpHeaders(std::vector<uint8_t>& out, int64_t width, int64_t height, int bits,
                   const std::vector<Rgb8>& palette, int64_t data_size) {
  const size_t offset = BmpDataOffset(bits, palette);
  out[0] = 'B';
  out[1] = 'M';
  // The file size is taken from the buffer, so `out` must have its final length before the headers
  // are written.
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, static_cast<uint32_t>(offset));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<uint32_t>(bits));
  Put32(out, 34, static_cast<uint32_t>(data_size));
  if (bits == 8) {
    Put32(out, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
      // Table entries take four bytes, blue first; the fourth is not written and stays zero from
      // the zeroed buffer.
      out[static_cast<size_t>(BmpHeadersSize) + 4 * i] = palette[i].blue;
      out[static_cast<size_t>(BmpHeadersSize) + 4 * i + 1] = palette[i].green;
      out[static_cast<size_t>(BmpHeadersSize) + 4 * i + 2] = palette[i].red;
    }
  }
}

// A zeroed BMP of `data_size` bytes of pixel rows, its headers in place.
std::vector<uint8_t> BmpHeaders(int64_t width, int64_t height, int bits,
                                const std::vector<Rgb8>& palette, int64_t data_size) {
  std::vector<uint8_t> out(BmpDataOffset(bits, palette) + static_cast<size_t>(data_size), 0);
  PutBmpHeaders(out, width, height, bits, palette, data_size);
  return out;
}

// Rounds halves up using integers alone: 5 / 2 gives (10 + 2) / 4 = 3. It holds for numerators of
// zero or more and a denominator above zero.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
  return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

int64_t PictureInput::Read(std::span<uint8_t> out) {
  if (file != nullptr) {
    const int64_t got = file->Read(out);
    if (got < 0) error = file->error();
    return got;
  }
  // Clamping the position first keeps the unsigned subtraction from wrapping when it lies past the
  // end; such a read returns 0, like one at the end.
  const size_t count = std::min(out.size(), bytes.size() - std::min(position, bytes.size()));
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(out.data(), bytes.data() + position, count);
  position += count;
  return static_cast<int64_t>(count);
}

// Works in screen pixels first, then turns the width into picture pixels. With 200 panel rows,
// 1000 x 500 compares 200000 with 160000, so the width fills 320 and the height becomes 160; at a
// pixel width of 2 the result is 160 x 160. The lower clamp keeps a very long, thin picture at
// least one pixel thick. `pixel_width` must not be zero.
FittedSize FitToPanel(int64_t width, int64_t height, int pixel_width) {
  if (width <= 0 || height <= 0) return {};
  int64_t drawn_width = PanelScreenWidth;
  int64_t drawn_height = PanelRows;
  // The side that meets the panel's edge first sets the scale.
  if (width * PanelRows >= height * PanelScreenWidth) {
    drawn_height =
        std::clamp<int64_t>(RoundedQuotient(height * PanelScreenWidth, width), 1, PanelRows);
  } else {
    drawn_width =
        std::clamp<int64_t>(RoundedQuotient(width * PanelRows, height), 1, PanelScreenWidth);
  }
  const int64_t panel_pixels = PanelScreenWidth / pixel_width;
  const int64_t picture_width =
      std::clamp<int64_t>(RoundedQuotient(drawn_width, pixel_width), 1, panel_pixels);
  return FittedSize{static_cast<int>(picture_width), static_cast<int>(drawn_height)};
}

void SetShownSize(SourceShape& shape) {
  int64_t width = shape.width, height = shape.height;
  const int64_t dx = shape.density_x, dy = shape.density_y;
  // A density of zero fails this test too, leaving the pixels square. The ratio is tested by
  // multiplying, so no fraction is lost, and exactly MaxPixelShape is still accepted.
  if (dx > 0 && dy > 0 && dx <= dy * MaxPixelShape && dy <= dx * MaxPixelShape) {
    // Fewer pixels per unit along the rows than down the columns: each
    // pixel is wider than high, and the picture is seen wider.
    if (dy > dx) width = std::max<int64_t>(1, RoundedQuotient(width * dy, dx));
    // One side is enlarged and the other left alone, so no detail is given up: 160 x 200 with
    // densities 1 and 2 is shown as 320 x 200.
    if (dx > dy) height = std::max<int64_t>(1, RoundedQuotient(height * dx, dy));
  }
  // Orientations 5 to 8 swap rows and columns. The swap follows the stretching because the
  // densities refer to the stored rows and columns.
  const bool turned = shape.orientation >= 5;
  shape.shown_width = turned ? height : width;
  shape.shown_height = turned ? width : height;
}

BmpResult CheckPictureSize(const std::string& format, int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) return BmpResult{format + ": empty picture " + size, 0};
  if (width > BmpMaxSide || height > BmpMaxSide) {
    return BmpResult{format + ": " + size + " is over the limit of " + std::to_string(BmpMaxSide) +
                         " pixels a side",
                     0};
  }
  // The sides are checked before this product, which keeps its factors bounded. The 0 in these
  // results means that no system error lies behind the refusal.
  if (width * height > MaxPicturePixels) {
    return BmpResult{format + ": " + size + " is over the limit of 100 megapixels", 0};
  }
  return {};
}

// Source position s owns the entries of `weights` from first[s] up to, but not including, first[s
// + 1]. Both branches give every output position a total weight of `source`, which lets Finish
// divide all cells by one number. Both sizes must be at least 1.
PictureBuilder::AxisMap PictureBuilder::MapAxis(int64_t source, int output) {
  AxisMap map;
  map.total = static_cast<uint64_t>(source);
  map.first.assign(static_cast<size_t>(source) + 1, 0);
  const int64_t out = output;
  if (out >= source) {
    // Growing (or the same size): each output position takes its nearest
    // source position whole.
    map.nearest = true;
    // Counts the outputs per source position, so that running totals can mark where each run
    // begins. The sample is taken at the middle of the output position: with source 2 and output
    // 3, outputs 0, 1, 2 take sources 0, 1, 1, and `first` becomes 0, 1, 3.
    std::vector<int64_t> count(static_cast<size_t>(source), 0);
    for (int64_t i = 0; i < out; ++i)
      ++count[static_cast<size_t>((2 * i + 1) * source / (2 * out))];
    for (int64_t s = 0; s < source; ++s)
      map.first[static_cast<size_t>(s) + 1] =
          map.first[static_cast<size_t>(s)] + static_cast<uint32_t>(count[static_cast<size_t>(s)]);
    map.weights.resize(static_cast<size_t>(out));
    for (int64_t i = 0; i < out; ++i) {
      const auto s = static_cast<size_t>((2 * i + 1) * source / (2 * out));
      // Counting down fills each run from its end, so outputs stand in descending order within it;
      // the order makes no difference to Put. The single weight equals `source`, matching the
      // total of the shrinking branch.
      map.weights[map.first[s] + static_cast<uint32_t>(--count[s])] =
          Weight{static_cast<int>(i), static_cast<uint32_t>(source)};
    }
    return map;
  }
  // Shrinking: source position s covers [s * out, (s + 1) * out) and output
  // position i covers [i * source, (i + 1) * source); each source position
  // adds to the one or two outputs it overlaps, by the length of overlap.
  for (int64_t s = 0; s < source; ++s) {
    const int64_t start = s * out;
    const int64_t end = start + out;
    const int64_t i = start / source;
    const int64_t boundary = (i + 1) * source;
    // As `out` is less than `source`, a span crosses one boundary at most. With source 3 and
    // output 2, position 0 gives 2 to output 0, position 1 gives 1 to each output, and position 2
    // gives 2 to output 1, so both receive 3.
    if (end <= boundary) {
      map.weights.push_back(Weight{static_cast<int>(i), static_cast<uint32_t>(out)});
    } else {
      map.weights.push_back(Weight{static_cast<int>(i), static_cast<uint32_t>(boundary - start)});
      map.weights.push_back(Weight{static_cast<int>(i + 1), static_cast<uint32_t>(end - boundary)});
    }
    map.first[static_cast<size_t>(s) + 1] = static_cast<uint32_t>(map.weights.size());
  }
  return map;
}

BmpResult PictureBuilder::Start(const std::string& format, SourceShape shape) {
  if (BmpResult size = CheckPictureSize(format, shape.width, shape.height); !size.ok()) return size;
  // Indices are single bytes, so entries past 256 could not be reached.
  if (shape.palette.size() > 256) shape.palette.resize(256);
  // A colour table of no entries would make the BMP form read 256.
  if (shape.paletted && shape.palette.empty()) shape.palette.push_back(Rgb8{});
  if (shape.orientation < 1 || shape.orientation > 8) shape.orientation = 1;
  // A caller that had its library scale the picture can supply the original size beforehand, and
  // it is kept.
  if (shape.shown_width <= 0 || shape.shown_height <= 0) SetShownSize(shape);
  shape_ = std::move(shape);
  const bool turned = shape_.orientation >= 5;
  const int64_t seen_width = turned ? shape_.height : shape_.width;
  const int64_t seen_height = turned ? shape_.width : shape_.height;
  started_ = true;
  if (!request_.fit) {
    out_width_ = seen_width;
    out_height_ = seen_height;
    kept_rows_ = std::min<int64_t>(seen_height, BmpKeptRows);
    stride_ = BmpRowStride(seen_width, shape_.paletted ? 8 : 24);
    // The rows are placed straight into the BMP that Finish hands over,
    // behind room for its headers.
    rows_offset_ = BmpDataOffset(shape_.paletted ? 8 : 24, shape_.palette);
    // Pixels that never arrive stay zero: index 0 in a paletted picture, black otherwise.
    rows_.assign(rows_offset_ + static_cast<size_t>(kept_rows_ * stride_), 0);
    return {};
  }
  const FittedSize fitted =
      FitToPanel(shape_.shown_width, shape_.shown_height, request_.pixel_width);
  out_width_ = fitted.width;
  out_height_ = fitted.height;
  // The maps start from the rows really handed over, not from the shown size, which has already
  // done its work in choosing the fitted size. A stated pixel shape thus takes effect through the
  // different scales of the two axes.
  x_map_ = MapAxis(seen_width, fitted.width);
  y_map_ = MapAxis(seen_height, fitted.height);
  // Averaging indices would give unrelated colours, so if either axis shrinks, the picture is
  // summed as true colour and leaves as 24 bits.
  keep_indices_ = shape_.paletted && x_map_.nearest && y_map_.nearest;
  const auto cells = static_cast<size_t>(out_width_ * out_height_);
  if (keep_indices_) {
    indices_.assign(cells, 0);
  } else {
    // 64 bits are needed: a cell's weights can add up to the picture's pixel count, and each is
    // multiplied by a value of up to 16383.
    sums_.assign(3 * cells, 0);
  }
  return {};
}

namespace {

// Linear light in steps of 1 / LinearSteps, for averaging in linear light:
// each sRGB level's, and the nearest sRGB level of each step.
constexpr uint32_t LinearSteps = 16383;
// Built on first use and kept. The step is fine enough to hold dark levels apart: level 1 becomes
// 5, level 255 becomes 16383.
const std::array<uint32_t, 256>& LinearLevels() {
  static const std::array<uint32_t, 256> levels = [] {
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) {
      const double v = static_cast<double>(i) / 255.0;
      const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      table[i] = static_cast<uint32_t>(std::lround(linear * LinearSteps));
    }
    return table;
  }();
  return levels;
}
// The way back, with one entry for each value from 0 to LinearSteps inclusive; step 5 returns to
// level 1.
const std::vector<uint8_t>& SrgbLevels() {
  static const std::vector<uint8_t> levels = [] {
    std::vector<uint8_t> table(LinearSteps + 1);
    for (size_t i = 0; i < table.size(); ++i) {
      const double v = static_cast<double>(i) / LinearSteps;
      const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      table[i] = static_cast<uint8_t>(std::lround(encoded * 255.0));
    }
    return table;
  }();
  return levels;
}

}  // namespace

Rgb8 PictureBuilder::Colour(const uint8_t* pixel) const {
  if (!shape_.paletted) return Rgb8{pixel[0], pixel[1], pixel[2]};
  // An index beyond the colour table counts as black.
  return *pixel < shape_.palette.size() ? shape_.palette[*pixel] : Rgb8{};
}

void PictureBuilder::Put(int64_t x, int64_t y, const uint8_t* pixel) {
  // The position in the picture as it is to be seen.
  const int64_t w = shape_.width, h = shape_.height;
  int64_t sx = x, sy = y;
  // Maps a stored position to the seen one; x and y must lie inside the stored size. In
  // orientation 6, a picture stored 4 wide and 3 high is seen 3 wide, and its pixel (0, 0) goes to
  // column 2 of row 0, the top right corner.
  switch (shape_.orientation) {
    case 2:
      sx = w - 1 - x;
      break;
    case 3:
      sx = w - 1 - x;
      sy = h - 1 - y;
      break;
    case 4:
      sy = h - 1 - y;
      break;
    case 5:
      sx = y;
      sy = x;
      break;
    case 6:
      sx = h - 1 - y;
      sy = x;
      break;
    case 7:
      sx = h - 1 - y;
      sy = w - 1 - x;
      break;
    case 8:
      sx = y;
      sy = w - 1 - x;
      break;
    default:
      break;
  }
  if (!request_.fit) {
    const int64_t row = out_height_ - 1 - sy;  // 0 is the lowest
    // Rows above the kept part are dropped here, after turning, since a stored row may by then be
    // a column.
    if (row >= kept_rows_) return;
    uint8_t* out = rows_.data() + rows_offset_ + row * stride_;
    if (shape_.paletted) {
      out[sx] = *pixel;
    } else {
      out[3 * sx] = pixel[2];
      out[3 * sx + 1] = pixel[1];
      out[3 * sx + 2] = pixel[0];
    }
    return;
  }
  const auto xs = static_cast<size_t>(sx), ys = static_cast<size_t>(sy);
  if (keep_indices_) {
    // A source pixel fills a whole rectangle of outputs. The weights are not needed, as each
    // output takes a single source pixel.
    for (uint32_t j = y_map_.first[ys]; j < y_map_.first[ys + 1]; ++j)
      for (uint32_t i = x_map_.first[xs]; i < x_map_.first[xs + 1]; ++i)
        indices_[static_cast<size_t>(y_map_.weights[j].index * out_width_ +
                                     x_map_.weights[i].index)] = *pixel;
    return;
  }
  const Rgb8 colour = Colour(pixel);
  std::array<uint32_t, 3> value{colour.red, colour.green, colour.blue};
  // Converted before weighting, because the mean has to be formed in linear light; Finish converts
  // back.
  if (request_.linear)
    for (uint32_t& v : value) v = LinearLevels()[v];
  for (uint32_t j = y_map_.first[ys]; j < y_map_.first[ys + 1]; ++j) {
    const Weight& wy = y_map_.weights[j];
    for (uint32_t i = x_map_.first[xs]; i < x_map_.first[xs + 1]; ++i) {
      const Weight& wx = x_map_.weights[i];
      // Over a complete picture, the products reaching one cell add up to x_map_.total *
      // y_map_.total, the divisor used in Finish.
      const uint64_t weight = uint64_t{wx.weight} * wy.weight;
      uint64_t* sum = sums_.data() + 3 * static_cast<size_t>(wy.index * out_width_ + wx.index);
      sum[0] += weight * value[0];
      sum[1] += weight * value[1];
      sum[2] += weight * value[2];
    }
  }
}

void PictureBuilder::Pixels(int64_t y, std::span<const uint8_t> pixels, int64_t first_x,
                            int64_t x_step) {
  // Calls before Start and rows outside the picture are ignored without a report.
  if (!started_ || y < 0 || y >= shape_.height || first_x < 0 || x_step < 1) return;
  const int64_t bytes_per_pixel = shape_.paletted ? 1 : 3;
  const int64_t count = std::ssize(pixels) / bytes_per_pixel;
  if (!request_.fit && shape_.orientation == 1 && first_x == 0 && x_step == 1) {
    // A whole row as it lies: copied into its kept row in one go, as Put
    // would place it pixel by pixel.
    const int64_t row = out_height_ - 1 - y;
    if (row >= kept_rows_) return;
    uint8_t* out = rows_.data() + rows_offset_ + row * stride_;
    // A row that is too long is cut at the picture's width; a short one leaves the rest of its
    // kept row as it was.
    const int64_t n = std::min(count, shape_.width);
    if (shape_.paletted) {
      std::memcpy(out, pixels.data(), static_cast<size_t>(n));
      return;
    }
    const uint8_t* in = pixels.data();
    for (const uint8_t* end = in + 3 * n; in != end; in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    return;
  }
  // With first_x 4 and x_step 8, the pixels go to columns 4, 12, 20 and so on, until the data or
  // the row ends.
  for (int64_t i = 0, x = first_x; i < count && x < shape_.width; ++i, x += x_step)
    Put(x, y, pixels.data() + i * bytes_per_pixel);
}

BuiltPicture PictureBuilder::Finish() {
  BuiltPicture built;
  built.left = PanelLeft;
  built.bottom = PanelBottom;
  // Without a successful Start, the image is left empty.
  if (!started_) return built;
  if (!request_.fit) {
    // The header gives the number of kept rows as the height, not the height of the whole picture.
    PutBmpHeaders(rows_, out_width_, kept_rows_, shape_.paletted ? 8 : 24, shape_.palette,
                  kept_rows_ * stride_);
    // The rows are given away rather than copied, so an unscaled picture can be finished once per
    // Start.
    built.bmp = std::move(rows_);
    rows_.clear();
    return built;
  }
  const int bits = keep_indices_ ? 8 : 24;
  const int64_t stride = BmpRowStride(out_width_, bits);
  built.bmp = BmpHeaders(out_width_, out_height_, bits, shape_.palette, stride * out_height_);
  // The pixel rows end the buffer, so counting back from its end finds them with or without a
  // colour table.
  uint8_t* data = built.bmp.data() + (std::ssize(built.bmp) - stride * out_height_);
  const uint64_t total = x_map_.total * y_map_.total;
  for (int64_t y = 0; y < out_height_; ++y) {
    uint8_t* out = data + (out_height_ - 1 - y) * stride;  // rows bottom-up
    for (int64_t x = 0; x < out_width_; ++x) {
      const auto cell = static_cast<size_t>(y * out_width_ + x);
      if (keep_indices_) {
        out[x] = indices_[cell];
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        const uint64_t sum = sums_[3 * cell + static_cast<size_t>(c)];
        // Half the divisor is added to round to nearest. The divisor is fixed, so pixels that
        // never arrived darken the cell as if they were black.
        const uint64_t mean = (sum + total / 2) / total;
        // Blue first, as a BMP stores it.
        out[3 * x + (2 - c)] =
            request_.linear ? SrgbLevels()[static_cast<size_t>(mean)] : static_cast<uint8_t>(mean);
      }
    }
  }
  // Centred in picture pixels, so that doubled pixels stay on even columns.
  const int panel_pixels = PanelScreenWidth / request_.pixel_width;
  // A fitted width of 101 at pixel width 2 leaves 59 of 160 picture pixels; half, rounded down, is
  // 29, so the picture starts 58 screen columns in.
  built.left =
      PanelLeft + request_.pixel_width * ((panel_pixels - static_cast<int>(out_width_)) / 2);
  const int spare_rows = PanelRows - static_cast<int>(out_height_);
  // Screen rows count downwards, so subtracting lifts the picture. An odd spare row goes below it:
  // of 5 spare rows, 3 lie below and 2 above.
  built.bottom = PanelBottom - (spare_rows - spare_rows / 2);
  return built;
}

}  // namespace mirvolt
