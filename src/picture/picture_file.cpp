#include "picture/picture_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "picture/gif_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/original_panel.h"
#include "picture/png_reader.h"
#include "state/app_state.h"

namespace mirvolt {

namespace {

// Rows of a BMP read at a time while it is fitted.
constexpr int64_t FitBandRows = 64;
constexpr size_t SignatureBytes = 8;

// The decoded picture in BMP form, which the BMP reader reads from memory
// until the next picture is opened.
std::vector<uint8_t> Decoded;

// What Decoded was made from. A converter opens the picture again straight
// after it was loaded; when the file still holds the same bytes and the
// placement is the same, the picture decoded then is used again instead of
// decoding the file a second time.
struct DecodedFrom {
  bool valid = false;
  std::string path;
  FitRequest request;
  int64_t size = 0;
  uint64_t hash = 0;
  PanelOrigin origin;
};
DecodedFrom Source;

constexpr size_t HashChunk = 256 * 1024;

// A hash of the whole file, eight bytes at a time; 0 or the system's error
// number.
int HashFile(File& file, int64_t& size, uint64_t& hash) {
  if (const int error = file.Seek(0); error != 0) return error;
  std::vector<uint8_t> chunk(HashChunk);
  hash = 0x9E3779B97F4A7C15u;
  size = 0;
  for (;;) {
    const int64_t got = file.Read(chunk);
    if (got < 0) return file.error();
    if (got == 0) break;
    size += got;
    for (int64_t at = 0; at < got; at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, chunk.data() + at, static_cast<size_t>(std::min<int64_t>(8, got - at)));
      hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
      hash ^= hash >> 32;
    }
  }
  return file.Seek(0);
}

// Whether a picture decoded for `a` is also the one `b` asks for: fitted
// pictures differ by their pixel width and by how they were shrunk.
bool SameRequest(FitRequest a, FitRequest b) {
  return a.fit == b.fit && (!a.fit || (a.pixel_width == b.pixel_width && a.linear == b.linear));
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
  return name.size() >= end.size() &&
         SameNameIgnoringCase(name.substr(name.size() - end.size()), end);
}

uint8_t EightBit(uint8_t six_bit) { return static_cast<uint8_t>(six_bit << 2 | six_bit >> 4); }

// Hands the built picture to the BMP reader and places it in the panel.
BmpResult OpenBuilt(BuiltPicture built) {
  Source.valid = false;
  Decoded = std::move(built.bmp);
  BmpResult result = OpenBmpBytes(Decoded);
  if (result.ok()) PictureOrigin = PanelOrigin{built.left, built.bottom};
  return result;
}

// Reads the BMP just opened a band of rows at a time into the builder.
BmpResult FitOpenBmp(FitRequest request) {
  const int bits = BmpInfo.bitsPerPixel;
  const int64_t width = BmpInfo.width;
  const int64_t height = BmpInfo.height < 0 ? -int64_t{BmpInfo.height} : BmpInfo.height;
  if (BmpResult size = CheckPictureSize("BMP", width, height); !size.ok()) return size;
  SourceShape shape;
  shape.width = width;
  shape.height = height;
  shape.density_x = BmpInfo.horizontalResolution;
  shape.density_y = BmpInfo.verticalResolution;
  shape.paletted = bits <= 8;
  if (shape.paletted) {
    for (uint32_t i = 0; i < std::max<uint32_t>(BmpPaletteCount, 1); ++i) {
      const PaletteEntry& c = BmpPalette[i];
      shape.palette.push_back(Rgb8{EightBit(c.red), EightBit(c.green), EightBit(c.blue)});
    }
  }
  PictureBuilder builder(request);
  if (BmpResult started = builder.Start("BMP", std::move(shape)); !started.ok()) return started;
  // Run-length data can only be walked from its start, so it comes in one
  // band; it holds at most a byte a pixel.
  const bool run_length = BmpInfo.compression == BmpRle8 || BmpInfo.compression == BmpRle4;
  const int64_t band = run_length ? height : FitBandRows;
  std::vector<uint8_t> row(static_cast<size_t>(shape.paletted ? width : 3 * width));
  for (int64_t first = 0; first < height; first += band) {
    PixelBuffer pixels;
    if (BmpResult read = ReadBmpRows(first, band, pixels); !read.ok()) return read;
    for (int r = 0; r < pixels.rows; ++r) {
      const auto stored = pixels.Row(r);
      for (int64_t x = 0; x < width; ++x) {
        const auto at = static_cast<size_t>(x);
        if (bits == 8) {
          row[at] = stored[at];
        } else if (bits == 4) {
          row[at] = static_cast<uint8_t>(x % 2 == 0 ? stored[at / 2] >> 4 : stored[at / 2] & 0x0F);
        } else if (bits == 1) {
          row[at] = static_cast<uint8_t>(stored[at / 8] >> (7 - x % 8) & 1);
        } else {
          const PaletteEntry c = BmpTrueColourPixel(stored, x);
          row[3 * at] = EightBit(c.red);
          row[3 * at + 1] = EightBit(c.green);
          row[3 * at + 2] = EightBit(c.blue);
        }
      }
      // Stored rows come lowest first; the builder counts from the top.
      builder.Row(height - 1 - (first + r), row);
    }
  }
  CloseBmpPicture();
  return OpenBuilt(builder.Finish());
}

BmpResult Decode(PictureKind kind, PictureInput& input, FitRequest request) {
  PictureBuilder builder(request);
  BmpResult result;
  switch (kind) {
    case PictureKind::Png:
      result = ReadPng(input, builder);
      break;
    case PictureKind::Jpeg:
      result = ReadJpeg(input, builder, request);
      break;
    case PictureKind::Gif:
      result = ReadGif(input, builder);
      break;
    case PictureKind::Bmp:
      return BmpResult{"not a PNG, JPEG or GIF picture", 0};
  }
  if (!result.ok()) return result;
  return OpenBuilt(builder.Finish());
}

BmpResult Refused(BmpResult result) {
  ResetBmpReader();
  Source.valid = false;
  Decoded.clear();
  Decoded.shrink_to_fit();
  return result;
}

BmpResult OpenPicture(std::string_view path, FitRequest request, bool remember);

}  // namespace

PictureKind KindOfPicture(std::span<const uint8_t> start, std::string_view name) {
  if (EndsWithIgnoringCase(name, ".BMP")) return PictureKind::Bmp;
  if (LooksLikePng(start)) return PictureKind::Png;
  if (LooksLikeJpeg(start)) return PictureKind::Jpeg;
  if (LooksLikeGif(start)) return PictureKind::Gif;
  if (start.size() >= 2 && start[0] == 'B' && start[1] == 'M') return PictureKind::Bmp;
  if (EndsWithIgnoringCase(name, ".PNG")) return PictureKind::Png;
  if (EndsWithIgnoringCase(name, ".JPG") || EndsWithIgnoringCase(name, ".JPEG"))
    return PictureKind::Jpeg;
  if (EndsWithIgnoringCase(name, ".GIF")) return PictureKind::Gif;
  return PictureKind::Bmp;
}

FitRequest CurrentFitRequest() {
  return FitRequest{App.FitPicture == 1, App.ConversionMode == ModeBlackWhite ? 1 : 2,
                    App.Quality == ConversionQuality::Best};
}

std::string PictureFilePath() {
  const std::string& whole = App.PictureFileName;
  const std::string& name = App.PictureName;
  if (whole.size() > name.size() && whole.compare(0, name.size(), name) == 0 &&
      whole[name.size()] == '.')
    return whole;
  return name + ".BMP";
}

BmpResult OpenBmpPicture() { return OpenPictureFile(PictureFilePath(), CurrentFitRequest()); }

BmpResult OpenPictureFile(std::string_view path, FitRequest request) {
  return OpenPicture(path, request, true);
}

BmpResult OpenPictureFileOnce(std::string_view path, FitRequest request) {
  return OpenPicture(path, request, false);
}

namespace {

BmpResult OpenPicture(std::string_view path, FitRequest request, bool remember) {
  PictureOrigin = PanelOrigin{};
  ResetBmpReader();
  if (EndsWithIgnoringCase(path, ".BMP")) {
    // Unfitted, a BMP opens exactly as it always has.
    BmpResult result = OpenBmpFile(path);
    if (result.ok() && request.fit) result = FitOpenBmp(request);
    return result.ok() ? result : Refused(result);
  }
  File file;
  if (const int error = file.Open(path, File::Access::Read); error != 0) {
    return Refused(BmpResult{FileErrorMessage(error), error});
  }
  std::array<uint8_t, SignatureBytes> start{};
  const int64_t got = file.Read(start);
  if (got < 0) return Refused(BmpResult{FileErrorMessage(file.error()), file.error()});
  const PictureKind kind =
      KindOfPicture(std::span<const uint8_t>(start).first(static_cast<size_t>(got)), path);
  if (kind == PictureKind::Bmp) {
    file.Close();
    BmpResult result = OpenBmpFile(path);
    if (result.ok() && request.fit) result = FitOpenBmp(request);
    return result.ok() ? result : Refused(result);
  }
  int64_t size = 0;
  uint64_t hash = 0;
  if (!remember) {
    if (const int error = file.Seek(0); error != 0)
      return Refused(BmpResult{FileErrorMessage(error), error});
  } else if (const int error = HashFile(file, size, hash); error != 0) {
    return Refused(BmpResult{FileErrorMessage(error), error});
  }
  if (remember && Source.valid && Source.path == path && SameRequest(Source.request, request) &&
      Source.size == size && Source.hash == hash) {
    const BmpResult again = OpenBmpBytes(Decoded);
    if (again.ok()) PictureOrigin = Source.origin;
    return again.ok() ? again : Refused(again);
  }
  PictureInput input;
  input.file = &file;
  const BmpResult result = Decode(kind, input, request);
  if (!result.ok()) return Refused(result);
  if (remember) Source = DecodedFrom{true, std::string(path), request, size, hash, PictureOrigin};
  return result;
}

}  // namespace

BmpResult OpenPictureBytes(std::span<const uint8_t> bytes, std::string_view name,
                           FitRequest request) {
  PictureOrigin = PanelOrigin{};
  ResetBmpReader();
  const PictureKind kind = KindOfPicture(bytes.first(std::min(bytes.size(), SignatureBytes)), name);
  if (kind == PictureKind::Bmp) {
    BmpResult result = OpenBmpBytes(bytes);
    if (result.ok() && request.fit) result = FitOpenBmp(request);
    return result.ok() ? result : Refused(result);
  }
  PictureInput input;
  input.bytes = bytes;
  const BmpResult result = Decode(kind, input, request);
  return result.ok() ? result : Refused(result);
}

}  // namespace mirvolt
