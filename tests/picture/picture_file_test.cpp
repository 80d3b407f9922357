// PNG, JPEG and GIF pictures (tests/fixtures/pictures, made by ImageMagick
// with make_fixtures.sh): they enter the BMP reader's form, show in the
// panel as the BMP of the same picture does, decode as ImageMagick decodes
// them, and a damaged or oversized file is refused with a reason.
#include "picture/picture_file.h"
#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bmp_test_support.h"
#include "picture/jpeg_reader.h"
#include "picture/original_panel.h"
#include "picture/panel_source.h"
#include "support/flat_jpeg.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// Built on the source folder, so the tests run from any working directory. It ends in a slash;
// file names are appended directly.
const std::string Fixtures = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/pictures/";

// A file that cannot be opened gives an empty vector, not an error; callers check for that where
// it matters.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// A binary PPM (P6, maxval 255) as ImageMagick writes it, without comments.
struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
};

// Returns a Ppm of width 0 when the file is missing, is not P6, has another maxval or holds the
// wrong number of pixel bytes. The caller asserts a positive width, which catches all of these.
Ppm ReadPpm(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Past the two bytes "P6"; number() then moves this on past white space and digits.
  size_t at = 2;
  auto number = [&]() {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    int value = 0;
    while (at < bytes.size() && std::isdigit(bytes[at])) value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  Ppm ppm;
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return ppm;
  ppm.width = number();
  ppm.height = number();
  if (number() != 255) return Ppm{};
  // Exactly one white-space byte parts the maxval from the pixels. Skipping all white space here
  // would swallow pixel values that happen to look like it.
  ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), bytes.end());
  if (ppm.rgb.size() != static_cast<size_t>(ppm.width * ppm.height * 3)) return Ppm{};
  return ppm;
}

// Draws the picture opened last as the load sequence does and returns the
// panel's pixels.
std::vector<int> DrawnPanel() {
  // The map belongs to the picture just opened and the drawing relies on it, so it is built first.
  BuildColourMap();
  EXPECT_TRUE(DrawOriginalPanel().ok());
  std::vector<int> panel;
  for (int y = 43; y <= 243; ++y)
    for (int x = 16; x <= 338; ++x) panel.push_back(GetPixel(x, y));
  return panel;
}

// Runs the whole path from a fresh screen for one fixture; the default request opens the picture
// unfitted. A failed open is reported with its reason, and the drawing check then fails as well.
std::vector<int> PanelOf(const std::string& file, uint8_t mode, FitRequest request = {}) {
  testing_bmp::StartMainScreen(mode);
  const BmpResult opened = OpenPictureFile(Fixtures + file, request);
  EXPECT_TRUE(opened.ok()) << file << ": " << opened.error;
  return DrawnPanel();
}

// The colour of picture pixel (x, y), y from the top, of the open picture.
PaletteEntry DecodedColour(const PixelBuffer& pixels, int x, int y) {
  // Rows in the buffer run from the bottom up, so the top row, y 0, is the last one. The result is
  // in six-bit channels whether it comes from the palette or from a true-colour pixel.
  const auto row = pixels.Row(pixels.rows - 1 - y);
  if (BmpInfo.bitsPerPixel == 8) return BmpPalette[row[static_cast<size_t>(x)]];
  return BmpTrueColourPixel(row, x);
}

TEST(OtherPictureKinds, APngAJpegAndAGifShowAsTheBmpOfTheSamePicture) {
  const struct {
    const char* file;
    uint16_t bits;  // paletted pictures stay paletted
  } cases[] = {
      {"flat.png", 8},
      {"flat_interlaced.png", 8},
      {"flat.gif", 8},
      {"flat_interlaced.gif", 8},
      {"flat.jpg", 24},
      {"flat_progressive.jpg", 24},
      {"flat_orientation6.jpg", 24},
  };
  // The BMP's panel is the yardstick for each treatment. Panels are compared as colour numbers
  // after matching, so a small JPEG decoding difference counts only where it tips a pixel to
  // another colour.
  for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
    const std::vector<int> bmp = PanelOf("flat.bmp", mode);
    // Guards the comparison: if the BMP drew nothing, other files that drew nothing would equal
    // it.
    ASSERT_NE(std::count(bmp.begin(), bmp.end(), 12), std::ssize(bmp)) << "the BMP shows";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + ", mode " + std::to_string(mode));
      EXPECT_EQ(PanelOf(c.file, mode), bmp);
      EXPECT_EQ(BmpInfo.bitsPerPixel, c.bits);
      EXPECT_EQ(BmpInfo.width, 96);
      EXPECT_EQ(BmpInfo.height, 64);
    }
  }
}

TEST(OtherPictureKinds, EveryPngColourTypeAndDepthDecodesAsImageMagickDoesOverBlack) {
  const struct {
    const char* name;
    bool rounded;  // composited on black or cut to 8 bits, where rounding may differ by one
  } cases[] = {
      {"rose_rgb8", false},
      {"rose_rgb16", true},
      {"rose_grey1", false},
      {"rose_grey4", false},
      {"rose_grey8", false},
      {"rose_grey16", true},
      {"rose_palette2", false},
      {"rose_palette4", false},
      {"rose_palette_transparent", true},
      {"rose_rgba8", true},
      {"rose_rgba16", true},
      {"rose_grey_alpha8", true},
      {"rose_rgba8_interlaced", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ppm ppm = ReadPpm(Fixtures + c.name + ".ppm");
    ASSERT_GT(ppm.width, 0);
    testing_bmp::StartMainScreen();
    const BmpResult opened = OpenPictureFile(Fixtures + c.name + ".png", {});
    ASSERT_TRUE(opened.ok()) << opened.error;
    ASSERT_EQ(BmpInfo.width, ppm.width);
    ASSERT_EQ(BmpInfo.height, ppm.height);
    PixelBuffer pixels;
    ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
    // The loop below goes on using BmpInfo and BmpPalette through DecodedColour, so both must
    // outlast the closing of the picture.
    CloseBmpPicture();
    int wrong = 0;
    for (int y = 0; y < ppm.height; ++y) {
      for (int x = 0; x < ppm.width; ++x) {
        const PaletteEntry got = DecodedColour(pixels, x, y);
        const uint8_t* want = &ppm.rgb[static_cast<size_t>(3 * (y * ppm.width + x))];
        // The allowance is one six-bit step. A difference of one in 8 bits can cross such a step:
        // 200 >> 2 is 50, but 199 >> 2 is 49. Pictures that need no rounding must agree exactly.
        const int slack = c.rounded ? 1 : 0;
        if ((std::abs(got.red - (want[0] >> 2)) > slack ||
             std::abs(got.green - (want[1] >> 2)) > slack ||
             std::abs(got.blue - (want[2] >> 2)) > slack) &&
            ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << int{got.red} << " " << int{got.green}
                        << " " << int{got.blue} << ", ImageMagick gives " << (want[0] >> 2) << " "
                        << (want[1] >> 2) << " " << (want[2] >> 2);
        }
      }
    }
  }
}

// An 8-bit RGB PNG of `rgb` (rows from the top) with every row under
// `filter`, and a text chunk after the image data.
std::vector<uint8_t> RgbPng(int width, int height, const std::vector<uint8_t>& rgb, int filter) {
  // Written through libpng into memory, so that the filter can be forced, which a fixture from
  // another tool would not guarantee.
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands the vector back through png_get_io_ptr, and each piece of output is appended to
  // it.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A single filter flag forces that filter on the rows; PNG_ALL_FILTERS lets libpng choose one
  // for each row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + static_cast<size_t>(3 * width * y));
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Comment");
  text.text = const_cast<char*>("a picture");
  // Set only after png_write_info, so that png_write_end writes the text, behind the image data.
  png_set_text(png, info, &text, 1);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Flips a bit of the checksum of the first chunk named `name`.
void DamageChecksum(std::vector<uint8_t>& png, std::string_view name) {
  // Starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte name, the data and a
  // 4-byte checksum, 12 bytes more than its data. The header chunk at 8 holds 13 bytes, so its
  // checksum is at 29 and the next chunk at 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 |
                          size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == name) {
      png[at + 8 + length] ^= 1;
      return;
    }
    at += 12 + length;
  }
  // Without this a misspelt name would leave the PNG whole and the case would test nothing.
  ADD_FAILURE() << "no " << name << " chunk";
}

TEST(OtherPictureKinds, AnRgbPngDecodesUnderEveryFilterAndADamagedChunkIsLibpngsToJudge) {
  constexpr int Width = 37, Height = 11;  // odd sizes, so rows do not line up with anything
  std::vector<uint8_t> rgb(3 * Width * Height);
  // A fixed seed gives the same noise on each run. The bytes are taken from bit 16 up, because the
  // low bits of such a generator repeat after a few steps.
  uint32_t seed = 12345;
  for (uint8_t& value : rgb) {
    seed = seed * 1103515245u + 12345u;
    value = static_cast<uint8_t>(seed >> 16);
  }
  const struct {
    const char* name;
    int filter;
    // tEXt is an ancillary chunk, so a bad checksum there must not cost the picture. IDAT holds
    // the pixels, and a bad checksum there must refuse it with libpng's own words.
    const char* damaged;  // a chunk whose checksum is spoilt, or nullptr
    const char* refusal;  // nullptr: the picture shows
  } cases[] = {
      {"none", PNG_FILTER_NONE, nullptr, nullptr},
      {"sub", PNG_FILTER_SUB, nullptr, nullptr},
      {"up", PNG_FILTER_UP, nullptr, nullptr},
      {"average", PNG_FILTER_AVG, nullptr, nullptr},
      {"paeth", PNG_FILTER_PAETH, nullptr, nullptr},
      {"each row its best", PNG_ALL_FILTERS, nullptr, nullptr},
      {"a damaged text chunk", PNG_ALL_FILTERS, "tEXt", nullptr},
      {"damaged image data", PNG_ALL_FILTERS, "IDAT", "PNG: IDAT: CRC error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> png = RgbPng(Width, Height, rgb, c.filter);
    if (c.damaged != nullptr) DamageChecksum(png, c.damaged);
    // No screen is set up here, as nothing is drawn; only the reader has to start empty.
    ResetBmpReader();
    const BmpResult opened = OpenPictureBytes(png, "picture.png", FitRequest{});
    if (c.refusal != nullptr) {
      EXPECT_EQ(opened.error, c.refusal);
      continue;
    }
    ASSERT_TRUE(opened.ok()) << opened.error;
    PixelBuffer pixels;
    ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
    ASSERT_EQ(BmpInfo.width, Width);
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const uint8_t* source = rgb.data() + 3 * (y * Width + x);
        // All 8 bits of each channel, blue first as the BMP form keeps
        // them: an unfiltering slip in the low bits shows here too.
        const auto got = pixels.Row(pixels.rows - 1 - y).subspan(3 * static_cast<size_t>(x), 3);
        if ((got[2] != source[0] || got[1] != source[1] || got[0] != source[2]) && ++wrong <= 3)
          ADD_FAILURE() << "(" << x << ", " << y << ") differs";
      }
    CloseBmpPicture();
  }
}

TEST(OtherPictureKinds, EveryPrefixOfAFileIsRefusedWithTheLibrarysReasonOrShown) {
  for (const std::string name : {"flat.png", "flat_interlaced.png", "flat.gif", "flat.jpg",
                                 "flat_progressive.jpg", "flat_orientation6.jpg"}) {
    const std::vector<uint8_t> whole = ReadBytes(Fixtures + name);
    ASSERT_FALSE(whole.empty());
    const std::string format = name.ends_with(".png")   ? "PNG: "
                               : name.ends_with(".gif") ? "GIF: "
                                                        : "JPEG: ";
    testing_bmp::StartMainScreen();
    // Runs from no bytes at all up to the complete file, so the cut falls once at each place in
    // the headers, tables and pixel data.
    for (size_t size = 0; size <= whole.size(); ++size) {
      const std::span<const uint8_t> prefix(whole.data(), size);
      // Odd sizes are opened fitted and even ones as they are, so both ways of decoding meet
      // cut-off data without doubling the running time.
      const BmpResult result = OpenPictureBytes(prefix, name, FitRequest{size % 2 == 1, 2});
      // Some cut files still open, and these must also draw. The drawing checks its own success.
      if (result.ok()) {
        (void)DrawnPanel();
      } else {
        EXPECT_TRUE(result.error.starts_with(format))
            << name << ", " << size << " bytes: " << result.error;
        // A refusal must leave the reader empty: no open picture and no size from a header that
        // was read before the data ran out.
        EXPECT_FALSE(BmpPictureOpen());
        EXPECT_EQ(BmpInfo.width, 0);
      }
    }
    // After a long run of refusals the complete file must still open, so no failure may leave
    // something behind that blocks the next picture.
    EXPECT_TRUE(OpenPictureBytes(whole, name, {}).ok()) << name;
  }
}

// A PNG that holds its header only.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  // The signature, then the header chunk's length, 13, and its name. Width and height follow with
  // the highest byte first, as PNG stores numbers.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (const uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      png.push_back(static_cast<uint8_t>(value >> shift));
  png.insert(png.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  // The checksum covers the chunk's name and data but not its length: 4 + 13 = 17 bytes from
  // offset 12. It has to be right, or the file would be refused for that and not for its size.
  const uLong crc = crc32(0, png.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(crc >> shift));
  // An empty data chunk, where libpng stops reading the header.
  png.insert(png.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});
  return png;
}

// A GIF whose first frame claims the given size, and nothing more.
std::vector<uint8_t> GifHeader(uint16_t width, uint16_t height) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  // GIF stores numbers with the low byte first, unlike PNG.
  auto put16 = [&](uint16_t v) {
    gif.push_back(static_cast<uint8_t>(v));
    gif.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  // 0x80 announces a global colour table of two entries; background index and aspect follow as
  // zeros, then black and white. 0x2C opens the frame, whose left, top, width and height come
  // next.
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C});  // two colours
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  // No local table, then the minimum code size. No pixel data follows, so the size message can
  // only come from a check made before decoding.
  gif.insert(gif.end(), {0, 2});
  return gif;
}

// Two limits are tried apart. 20000 x 20000 is 400 megapixels with sides within 32768, while 40000
// x 10 is only 0.4 megapixels but has too long a side. Asking for a fitted picture changes
// neither.
TEST(OtherPictureKinds, APictureOverOneHundredMegapixelsIsRefusedBeforeDecoding) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"big.png", PngHeader(20000, 20000),
       "PNG: 20000 x 20000 is over the limit of 100 megapixels"},
      {"wide.png", PngHeader(40000, 10),
       "PNG: 40000 x 10 is over the limit of 32768 pixels a side"},
      {"big.gif", GifHeader(11000, 10000),
       "GIF: 11000 x 10000 is over the limit of 100 megapixels"},
      {"wide.gif", GifHeader(40000, 2), "GIF: 40000 x 2 is over the limit of 32768 pixels a side"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenPictureBytes(c.bytes, c.name, {}).error, c.reason) << c.name;
    EXPECT_EQ(OpenPictureBytes(c.bytes, c.name, FitRequest{true, 2}).error, c.reason) << c.name;
  }
  // Both sides of the limit: 10001 x 10000 is 100,010,000 pixels and refused, 10000 x 10000 is
  // exactly 100 megapixels and accepted.
  EXPECT_EQ(CheckPictureSize("JPEG", 10001, 10000).error,
            "JPEG: 10001 x 10000 is over the limit of 100 megapixels");
  EXPECT_TRUE(CheckPictureSize("JPEG", 10000, 10000).ok());
}

TEST(OtherPictureKinds, AProgressiveJpegOfOneHundredMegapixelsAtFullResolutionIsRead) {
  // Progressive files keep every coefficient of the picture while they are
  // decoded: 600 MB for this one, whether it is fitted or not.
  if (!test_support::HaveCjpeg()) GTEST_SKIP() << "cjpeg is not installed";
  const fs::path folder = test_support::MakeTempFolder("mirvolt-big-jpeg");
  const std::string path = (folder / "big.jpg").string();
  ASSERT_TRUE(
      test_support::WriteFlatJpeg(path, 10000, 10000, "-progressive -sample 1x1", 40, 160, 40));
  for (const FitRequest request : {FitRequest{}, FitRequest{true, 2}}) {
    SCOPED_TRACE(request.fit ? "fitted" : "as it is");
    testing_bmp::StartMainScreen();
    const BmpResult opened = OpenPictureFile(path, request);
    ASSERT_TRUE(opened.ok()) << opened.error;
    // A square picture fills the panel's 200 rows and as many screen columns. In "Color" a pixel
    // is two columns wide, which leaves 100.
    EXPECT_EQ(BmpInfo.width, request.fit ? 100 : 10000);
    (void)DrawnPanel();
    // The JPEG's colour (40, 160, 40) in six-bit channels: each value divided by 4. The pixel read
    // below lies in the middle of the panel, which the picture covers whether fitted or not.
    const uint8_t green = MatchColour({10, 40, 10}, ModeColour, App.DisplayPalette);
    EXPECT_EQ(GetPixel(177, 143), green);
  }
  // A fitted picture moves this shared origin to centre itself, so it is put back before other
  // tests draw from the panel's corner.
  PictureOrigin = {};
  test_support::RemoveTempFolder(folder);
}

// Contents decide over the name, so a PNG called photo.gif is a PNG. A name ending in .bmp, in any
// case of letters, overrules the contents. When the contents are not recognised, the extension
// picks the reader, whose refusal then names that format.
TEST(OtherPictureKinds, AFileIsReadByWhatItHoldsUnlessItsNameEndsInBmp) {
  const std::vector<uint8_t> png = ReadBytes(Fixtures + "flat.png");
  const std::vector<uint8_t> gif = ReadBytes(Fixtures + "flat.gif");
  const std::vector<uint8_t> bmp = ReadBytes(Fixtures + "flat.bmp");
  EXPECT_EQ(KindOfPicture(png, "photo.gif"), PictureKind::Png);
  EXPECT_EQ(KindOfPicture(gif, "photo.JPEG"), PictureKind::Gif);
  EXPECT_EQ(KindOfPicture(bmp, "photo.png"), PictureKind::Bmp);
  EXPECT_EQ(KindOfPicture(png, "photo.Bmp"), PictureKind::Bmp) << "a BMP name reads as before";
  const std::string words = "hello, this is no picture";
  const std::vector<uint8_t> text(words.begin(), words.end());
  EXPECT_EQ(KindOfPicture(text, "a.jpg"), PictureKind::Jpeg);
  EXPECT_EQ(KindOfPicture(text, "a.Gif"), PictureKind::Gif);
  EXPECT_EQ(KindOfPicture(text, "a.png"), PictureKind::Png);
  EXPECT_EQ(OpenPictureBytes(text, "a.png", {}).error, "PNG: Not a PNG file");
  // 0x68 and 0x65 are the "h" and "e" that the text begins with.
  EXPECT_EQ(OpenPictureBytes(text, "a.jpg", {}).error,
            "JPEG: Not a JPEG file: starts with 0x68 0x65");
  // The .bmp name sends these PNG bytes to the BMP reader, which refuses them.
  EXPECT_EQ(OpenPictureBytes(png, "photo.bmp", {}).error, "not a BMP picture");
}

// The whole file name counts only while it is the picture's name plus an extension. Otherwise the
// path is the name with .BMP added. "Fla" against "Flat.Png" shows that a shared beginning is not
// enough.
TEST(OtherPictureKinds, ThePictureIsReadByItsWholeNameWhileThatStillNamesIt) {
  const struct {
    const char* name;
    const char* whole;
    const char* path;
  } cases[] = {
      {"Flat", "Flat.Png", "Flat.Png"},
      {"photo", "photo.jpeg", "photo.jpeg"},
      {"Flat", "", "Flat.BMP"},
      {"PIC-1", "Flat.Png", "PIC-1.BMP"},  // another picture since
      {"Fla", "Flat.Png", "Fla.BMP"},
      {"/dir/a", "/dir/a.gif", "/dir/a.gif"},
  };
  for (const auto& c : cases) {
    App.PictureName = c.name;
    App.PictureFileName = c.whole;
    EXPECT_EQ(PictureFilePath(), c.path) << c.name << " " << c.whole;
  }
  ResetApplicationState();
}

TEST(OtherPictureKinds, TheExifOrientationTagIsReadInEitherByteOrder) {
  // Builds an Exif block with two directory entries. `cut` takes that many bytes off the end, to
  // imitate a block that stops early.
  auto exif = [](bool big_endian, uint16_t tag, uint16_t value, size_t cut = 0) {
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    auto p16 = [&](uint16_t v) {
      if (big_endian)
        b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
      else
        b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    };
    // Sends the high half first for big-endian data and the low half first otherwise; p16 orders
    // the bytes inside each half.
    auto p32 = [&](uint32_t v) {
      if (big_endian) {
        p16(static_cast<uint16_t>(v >> 16));
        p16(static_cast<uint16_t>(v));
      } else {
        p16(static_cast<uint16_t>(v));
        p16(static_cast<uint16_t>(v >> 16));
      }
    };
    b.insert(b.end(), big_endian ? std::initializer_list<uint8_t>{'M', 'M'}
                                 : std::initializer_list<uint8_t>{'I', 'I'});
    p16(42);
    // The offset of the directory, counted from the byte order mark and not from "Exif". The mark,
    // the 42 and this offset take 8 bytes, so the directory follows at once.
    p32(8);
    p16(2);  // two entries: something else, then the tag
    // An entry takes 12 bytes: tag, type, count and value. This one has to be stepped over to
    // reach the tag under test.
    p16(0x010F);
    p16(2);
    p32(4);
    p32(0);
    p16(tag);
    // Type 3 is a 16-bit number. It fills the first two bytes of the 4-byte value field in either
    // byte order, and p16(0) fills the rest.
    p16(3);
    p32(1);
    p16(value);
    p16(0);
    p32(0);
    // The full block is 44 bytes and the second entry starts at 28. A cut of 12 leaves 32, which
    // ends the block after that entry's tag and type, before its value.
    b.resize(b.size() - cut);
    return b;
  };
  EXPECT_EQ(ExifOrientation(exif(false, 0x0112, 6)), 6);
  EXPECT_EQ(ExifOrientation(exif(true, 0x0112, 8)), 8);
  // Orientations run from 1 to 8. Anything else, like a missing or cut-off tag, counts as 1,
  // upright.
  EXPECT_EQ(ExifOrientation(exif(true, 0x0112, 9)), 1) << "no such orientation";
  EXPECT_EQ(ExifOrientation(exif(false, 0x0113, 6)), 1) << "no orientation tag";
  EXPECT_EQ(ExifOrientation(exif(false, 0x0112, 6, 12)), 1) << "cut inside the entry";
  EXPECT_EQ(ExifOrientation({}), 1);
}

TEST(OtherPictureKinds, OpeningAgainReadsWhatTheFileHoldsNow) {
  const std::string path = ::testing::TempDir() + "mirvolt_again.png";
  const auto put = [&](const char* fixture) {
    const std::vector<uint8_t> bytes = ReadBytes(Fixtures + fixture);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  put("flat.png");
  // One path is rewritten with the same picture, another one, the same again and yet another. A
  // decode kept from an earlier opening may be used only while the file still holds that picture.
  for (const char* fixture : {"flat.png", "rose_rgb8.png", "rose_rgb8.png", "rose_grey8.png"}) {
    put(fixture);
    testing_bmp::StartMainScreen();
    ASSERT_TRUE(OpenPictureFile(path, FitRequest{true, 2}).ok()) << fixture;
    // Copied before PanelOf runs, which clears and redraws the same screen.
    const std::vector<int> again = DrawnPanel();
    EXPECT_EQ(again, PanelOf(fixture, ModeColour, FitRequest{true, 2})) << fixture;
  }
  std::filesystem::remove(path);
  // With the file removed, a decode kept in memory must not stand in for it.
  EXPECT_EQ(OpenPictureFile(path, {}).system_error, ENOENT) << "a file gone is missed";
}

// Fitting.

TEST(FitPicture, ThePanelIsFilledAsFarAsTheShapeAllows) {
  const struct {
    int64_t width, height;
    int pixel_width;
    // In picture pixels, not screen columns. 3000 x 2000 fits as 300 x 200 on the 320 x 200 panel,
    // which is 150 pixels of two columns or 300 of one. 1 x 5000 would shrink to nothing across,
    // so the width stays at 1.
    FittedSize fitted;
  } cases[] = {
      {3000, 2000, 2, {150, 200}}, {3000, 2000, 1, {300, 200}}, {80, 50, 2, {160, 200}},
      {80, 50, 1, {320, 200}},     {4000, 3000, 2, {134, 200}}, {640, 100, 2, {160, 50}},
      {1, 5000, 2, {1, 200}},      {5000, 1, 1, {320, 1}},      {320, 200, 2, {160, 200}},
  };
  for (const auto& c : cases) {
    const FittedSize got = FitToPanel(c.width, c.height, c.pixel_width);
    EXPECT_EQ(got.width, c.fitted.width) << c.width << " x " << c.height << " / " << c.pixel_width;
    EXPECT_EQ(got.height, c.fitted.height)
        << c.width << " x " << c.height << " / " << c.pixel_width;
  }
}

// A one-colour 8-bit BMP in memory.
std::vector<uint8_t> PlainBmp(int width, int height, const testing_bmp::Rgb& colour) {
  testing_bmp::TestBmp bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.colours = {colour};
  // All pixels are index 0, the only entry in the table; the row padding is zero too.
  bmp.pixel_data.assign(static_cast<size_t>(BmpRowStride(width, 8) * height), 0);
  return testing_bmp::BuildBmp(bmp);
}

// The box the pixels other than `background` fill: {left, top, right, bottom}.
std::array<int, 4> DrawnBox(int background = 12) {
  // Starts inside out, so the first drawn pixel sets all four edges. When nothing is drawn it
  // comes back unchanged, which equals no real box.
  std::array<int, 4> box = {999, 999, -1, -1};
  for (int y = 43; y <= 243; ++y) {
    for (int x = 16; x <= 338; ++x) {
      if (GetPixel(x, y) == background) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

// PlainBmp with the resolution fields set: pixels per metre along the rows
// and down the columns.
std::vector<uint8_t> BmpWithResolution(int width, int height, uint32_t across, uint32_t down) {
  std::vector<uint8_t> bmp = PlainBmp(width, height, {252, 252, 252});
  // The 14-byte file header and 24 bytes of the info header come before the horizontal resolution;
  // the vertical one follows at 42. BuildBmp leaves both at 0.
  testing_bmp::Put32(bmp, 38, across);
  testing_bmp::Put32(bmp, 42, down);
  return bmp;
}

TEST(FitPicture, EveryPictureKeepsAtLeastOneRowAndOneColumn) {
  const struct {
    const char* what;
    std::vector<uint8_t> bmp;
    uint8_t mode;
    // 3000 x 3 comes to a third of a row and is kept as one, 99 rows below the top at y 143. 3 x
    // 3000 is kept as one column: two screen columns at x 176 in "Color", one at x 177 in "Black &
    // White". There the last panel column is not drawn, so the wide line ends at 336.
    std::array<int, 4> box;
  } cases[] = {
      {"3000 x 3", PlainBmp(3000, 3, {252, 252, 252}), ModeColour, {18, 143, 337, 143}},
      {"3000 x 3", PlainBmp(3000, 3, {252, 252, 252}), ModeBlackWhite, {18, 143, 336, 143}},
      {"3 x 3000", PlainBmp(3, 3000, {252, 252, 252}), ModeColour, {176, 44, 177, 243}},
      {"3 x 3000", PlainBmp(3, 3000, {252, 252, 252}), ModeBlackWhite, {177, 44, 177, 243}},
      {"3000 x 3, pixels 16 times as wide", BmpWithResolution(3000, 3, 100, 1600), ModeColour,
       {18, 143, 337, 143}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(c.mode));
    testing_bmp::StartMainScreen(c.mode);
    ASSERT_TRUE(
        OpenPictureBytes(c.bmp, "LINE.BMP", FitRequest{true, c.mode == ModeBlackWhite ? 1 : 2})
            .ok());
    (void)DrawnPanel();
    EXPECT_EQ(DrawnBox(), c.box);
  }
  PictureOrigin = {};
}

TEST(FitPicture, ThePixelShapeAPictureStatesIsHonoured) {
  // Made by ImageMagick, which writes the shape as PNG pHYs and JFIF
  // densities.
  const fs::path folder = test_support::MakeTempFolder("mirvolt-shape");
  const std::string png = (folder / "wide.png").string(), jpeg = (folder / "wide.jpg").string();
  const std::string command =
      "convert -size 160x200 xc:white -units PixelsPerCentimeter -density 14.17x28.35 '" + png +
      "' && convert -size 160x200 xc:white -units PixelsPerInch -density 36x72 '" + jpeg + "'";
  // Without ImageMagick the two files are missing and ReadBytes gives empty vectors, which the
  // loop passes over.
  const bool image_magick = std::system(command.c_str()) == 0;

  // The whole panel, or the middle half for a picture of square pixels.
  constexpr std::array<int, 4> Whole = {18, 44, 337, 243}, Half = {98, 44, 257, 243};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* name;
    // 160 x 200 square pixels cover 160 of the 320 columns, from x 98 to 257. Twice as wide, they
    // cover all 320. Fewer pixels per metre means larger ones, so 1417 across and 2835 down is a
    // pixel twice as wide. A ratio of 100 to 1 is not believed and counts as square.
    std::array<int, 4> box;
  } cases[] = {
      // As Conv. to PC writes a multicolour picture.
      {"BMP, pixels twice as wide", BmpWithResolution(160, 200, 1417, 2835), "W.BMP", Whole},
      {"BMP, no resolution", BmpWithResolution(160, 200, 0, 0), "W.BMP", Half},
      {"BMP, square pixels", BmpWithResolution(160, 200, 2835, 2835), "W.BMP", Half},
      {"BMP, pixels twice as high", BmpWithResolution(320, 100, 2835, 1417), "H.BMP", Whole},
      {"BMP, a stray shape", BmpWithResolution(160, 200, 1, 100), "W.BMP", Half},
      {"PNG, pixels twice as wide", ReadBytes(png), "wide.png", Whole},
      {"JPEG, pixels twice as wide", ReadBytes(jpeg), "wide.jpg", Whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty file is excused only if the command failed. If it reported success, the missing
    // picture is a failure.
    if (c.bytes.empty()) {
      EXPECT_FALSE(image_magick) << "ImageMagick wrote no file";
      continue;
    }
    testing_bmp::StartMainScreen();
    ASSERT_TRUE(OpenPictureBytes(c.bytes, c.name, FitRequest{true, 2}).ok());
    (void)DrawnPanel();
    EXPECT_EQ(DrawnBox(), c.box);
    // Unfitted, the stated shape changes nothing.
    testing_bmp::StartMainScreen();
    ASSERT_TRUE(OpenPictureBytes(c.bytes, c.name, {}).ok());
    (void)DrawnPanel();
    EXPECT_EQ(DrawnBox()[0], 18);
  }
  PictureOrigin = {};
  test_support::RemoveTempFolder(folder);
}

TEST(FitPicture, ALargePictureIsShrunkAndCentred) {
  const std::vector<uint8_t> big = PlainBmp(3000, 2000, {252, 252, 252});
  for (const uint8_t mode : {ModeColour, ModeBlackWhite}) {
    SCOPED_TRACE(mode);
    testing_bmp::StartMainScreen(mode);
    ASSERT_TRUE(
        OpenPictureBytes(big, "BIG.BMP", FitRequest{true, mode == ModeBlackWhite ? 1 : 2}).ok());
    // The picture is 300 screen columns wide in both modes; only the number of picture pixels that
    // fill them differs.
    EXPECT_EQ(BmpInfo.width, mode == ModeBlackWhite ? 300 : 150);
    EXPECT_EQ(BmpInfo.height, 200);
    (void)DrawnPanel();
    // 300 x 200 screen pixels, 10 columns spare on either side.
    EXPECT_EQ(DrawnBox(), (std::array<int, 4>{28, 44, 327, 243}));
    EXPECT_EQ(DrawnBox(1), (std::array<int, 4>{16, 43, 338, 243})) << "all white, the rest 12";
  }
  // Unfitted it shows as always: its lowest rows from the panel's corner.
  testing_bmp::StartMainScreen();
  // This must start at the corner again, although the fitted pictures before it were centred.
  ASSERT_TRUE(OpenPictureBytes(big, "BIG.BMP", {}).ok());
  (void)DrawnPanel();
  EXPECT_EQ(DrawnBox(), (std::array<int, 4>{18, 44, 337, 243}));
}

TEST(FitPicture, ASmallPictureGrowsByWholeFactorsIntoBlocks) {
  testing_bmp::TestBmp bmp;
  bmp.width = 80;
  bmp.height = 50;
  bmp.colours = testing_bmp::CommodoreColours(16);
  // A step across changes the index by 7 and a step down by 3, modulo 16. Neighbours therefore
  // always differ, and a block that is off by one pixel shows up.
  bmp.pixel_data = testing_bmp::StoreRows(
      80, 50, 8, [](int x, int row) { return static_cast<uint32_t>((x * 7 + row * 3) % 16); });
  const std::vector<uint8_t> bytes = testing_bmp::BuildBmp(bmp);
  for (const uint8_t mode : {ModeColour, ModeBlackWhite}) {
    testing_bmp::StartMainScreen(mode);
    ASSERT_TRUE(
        OpenPictureBytes(bytes, "SMALL.BMP", FitRequest{true, mode == ModeBlackWhite ? 1 : 2})
            .ok());
    EXPECT_EQ(BmpInfo.bitsPerPixel, 8) << "grown by nearest pixels, it stays paletted";
    (void)DrawnPanel();
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Screen pixel (x, y) of the panel shows picture pixel (x / 4, y / 4),
        // y from the top. In "Black & White" the panel's last column is never
        // drawn, as for any picture.
        if (x == 319 && mode == ModeBlackWhite) continue;
        // Picture rows count from the bottom while y counts from the top: y 0 to 3 show row 49,
        // and y 196 to 199 show row 0.
        const int row = 49 - y / 4;
        const int want = MatchColour(BmpPalette[static_cast<size_t>((x / 4 * 7 + row * 3) % 16)],
                                     mode, App.DisplayPalette);
        if (GetPixel(18 + x, 44 + y) != want && ++wrong <= 3)
          ADD_FAILURE() << "mode " << int{mode} << ": (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(FitPicture, ASixteenBitBmpFitsLikeAnyOther) {
  // 40 x 25 in plain 5-5-5: the left half white, the right half pure red.
  testing_bmp::TestBmp bmp;
  bmp.width = 40;
  bmp.height = 25;
  bmp.bits = 16;
  // StoreRows has no 16-bit case, so the rows are filled by hand: 40 pixels of two bytes, 80 bytes
  // without padding.
  const size_t stride = static_cast<size_t>(BmpRowStride(40, 16));
  bmp.pixel_data.assign(stride * 25, 0);
  for (size_t row = 0; row < 25; ++row)
    for (size_t x = 0; x < 40; ++x) {
      // Five bits a channel with red highest: 0x7FFF sets all three, 0x7C00 only red.
      const uint16_t value = x < 20 ? 0x7FFF : 0x7C00;
      bmp.pixel_data[row * stride + 2 * x] = static_cast<uint8_t>(value);
      bmp.pixel_data[row * stride + 2 * x + 1] = static_cast<uint8_t>(value >> 8);
    }
  testing_bmp::StartMainScreen();
  ASSERT_TRUE(OpenPictureBytes(testing_bmp::BuildBmp(bmp), "DEEP.BMP", FitRequest{true, 2}).ok());
  EXPECT_EQ(BmpInfo.width, 160);  // 320 x 200 on the screen: 8 times
  EXPECT_EQ(BmpInfo.height, 200);
  (void)DrawnPanel();
  const uint8_t white = MatchColour({63, 63, 63}, ModeColour, App.DisplayPalette);
  const uint8_t red = MatchColour({63, 0, 0}, ModeColour, App.DisplayPalette);
  EXPECT_EQ(GetPixel(18, 44), white);
  // The 20 white pixels grow to 160 screen columns, x 18 to 177, and red begins at 178. The four
  // points are two opposite corners and both sides of that border.
  EXPECT_EQ(GetPixel(177, 243), white);
  EXPECT_EQ(GetPixel(178, 44), red);
  EXPECT_EQ(GetPixel(337, 243), red);
}

TEST(FitPicture, ShrinkingAveragesAreas) {
  // Black and white columns, four to a fitted pixel in "Color": each fitted
  // pixel is the mean of two black and two white columns over two rows.
  testing_bmp::TestBmp bmp;
  bmp.width = 640;
  bmp.height = 400;
  bmp.colours = {{0, 0, 0}, {252, 252, 252}};
  bmp.pixel_data =
      testing_bmp::StoreRows(640, 400, 8, [](int x, int) { return static_cast<uint32_t>(x % 2); });
  testing_bmp::StartMainScreen();
  ASSERT_TRUE(
      OpenPictureBytes(testing_bmp::BuildBmp(bmp), "STRIPES.BMP", FitRequest{true, 2}).ok());
  // The means are colours the two-entry table does not hold, so a shrunk paletted picture comes
  // out as true colour.
  ASSERT_EQ(BmpInfo.bitsPerPixel, 24);
  ASSERT_EQ(BmpInfo.width, 160);
  PixelBuffer pixels;
  ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
  // Both edges and the middle: at the edges an area that reached past the picture would change the
  // mean.
  for (const int x : {0, 77, 159}) {
    const PaletteEntry c = DecodedColour(pixels, x, 100);
    // White is 63, 255 in 8-bit units: the mean is 128.
    EXPECT_EQ(c.red, 32) << x;
    EXPECT_EQ(c.green, 32);
    EXPECT_EQ(c.blue, 32);
  }
  CloseBmpPicture();
}

TEST(FitPicture, ShrinkingInLinearLightMixesAsTheEyeDoes) {
  // Black and white columns, as above: half the light of white is sRGB 188,
  // not the 128 of the stored values' mean.
  testing_bmp::TestBmp bmp;
  bmp.width = 640;
  bmp.height = 400;
  bmp.bits = 24;
  bmp.pixel_data = testing_bmp::StoreRows(
      640, 400, 24, [](int x, int) { return x % 2 == 0 ? 0u : 0xFFFFFFu; });
  testing_bmp::StartMainScreen();
  // Only the `linear` flag differs between the two rounds, so the change from 128 to 188 comes
  // from it alone.
  for (const bool linear : {false, true}) {
    SCOPED_TRACE(linear);
    ASSERT_TRUE(OpenPictureBytes(testing_bmp::BuildBmp(bmp), "STRIPES.BMP",
                                 FitRequest{true, 2, linear})
                    .ok());
    ASSERT_EQ(BmpInfo.width, 160);
    PixelBuffer pixels;
    ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
    for (const int x : {0, 77, 159}) {
      // Reads all 8 bits of the channels; six-bit values could not tell 188 from 189. The stripes
      // are vertical, so any row would do.
      const std::array<uint8_t, 3> c = BmpTrueColourPixel8(pixels.Row(100), x);
      const uint8_t expected = linear ? 188 : 128;
      EXPECT_EQ(c, (std::array<uint8_t, 3>{expected, expected, expected})) << x;
    }
    CloseBmpPicture();
  }
}

TEST(FitPicture, APictureOpenedAgainInLinearLightIsShrunkAgain) {
  // The same PNG opened under Quality: Best after Classic: the decode kept
  // from the first opening averaged the stored values, so it is no answer
  // to the second. Black and white columns, as above.
  const std::string path = ::testing::TempDir() + "mirvolt_stripes.png";
  PalettedPicture stripes;
  stripes.width = 640;
  stripes.height = 400;
  stripes.colours = {{0, 0, 0}, {255, 255, 255}};
  stripes.pixels.resize(640 * 400);
  // The width is even, so counting through the whole picture gives each row the same start, and
  // the odd columns are white.
  for (size_t i = 0; i < stripes.pixels.size(); ++i) stripes.pixels[i] = static_cast<uint8_t>(i % 2);
  ASSERT_EQ(SavePng(stripes, path), "");
  testing_bmp::StartMainScreen();
  // The third round goes back to plain averaging, so a kept linear decode must not answer that one
  // either.
  for (const bool linear : {false, true, false}) {
    SCOPED_TRACE(linear);
    ASSERT_TRUE(OpenPictureFile(path, FitRequest{true, 2, linear}).ok());
    PixelBuffer pixels;
    ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
    const uint8_t expected = linear ? 188 : 128;
    EXPECT_EQ(BmpTrueColourPixel8(pixels.Row(100), 77),
              (std::array<uint8_t, 3>{expected, expected, expected}));
    CloseBmpPicture();
  }
  std::filesystem::remove(path);
}

TEST(FitPicture, EveryKindOfFileFitsToTheSamePanel) {
  for (const uint8_t mode : {ModeColour, ModeBlackWhite}) {
    const FitRequest fit{true, mode == ModeBlackWhite ? 1 : 2};
    const std::vector<int> bmp = PanelOf("flat.bmp", mode, fit);
    // Makes sure that fitting took place: 96 x 64 becomes 300 x 200 on the screen, which leaves 10
    // columns on the left. Equal panels would prove little if no picture had moved.
    EXPECT_NE(PictureOrigin.left, PanelLeft) << "96 x 64 is centred";
    for (const char* file : {"flat.png", "flat.gif", "flat.jpg", "flat_orientation6.jpg"}) {
      EXPECT_EQ(PanelOf(file, mode, fit), bmp) << file << ", mode " << int{mode};
    }
  }
  PictureOrigin = {};
}

}  // namespace
}  // namespace mirvolt

namespace mirvolt {
namespace {

// Checks the grid of source colours against the screen: matching a grid entry must give the colour
// number drawn at that place. It holds fitted and unfitted, in each treatment.
TEST(PanelSource, TheColoursUnderThePanelMatchToWhatThePanelShows) {
  const std::string bmp = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/";
  for (const std::string& file :
       {bmp + "im3_1bit.bmp", bmp + "im3_4bit.bmp", bmp + "im3_rle8_logo.bmp", bmp + "im_32bit.bmp",
        bmp + "topdown_24bit.bmp", Fixtures + "flat.jpg", Fixtures + "rose_rgba8.png"}) {
    for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
      for (const bool fit : {false, true}) {
        SCOPED_TRACE(file + ", mode " + std::to_string(mode) + (fit ? ", fitted" : ""));
        testing_bmp::StartMainScreen(mode);
        ASSERT_TRUE(OpenPictureFile(file, FitRequest{fit, mode == ModeBlackWhite ? 1 : 2}).ok());
        PixelBuffer pixels;
        ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
        // From here on only the pixel buffer and the picture's header and palette are used. The
        // colour map still has to be built before the drawing.
        CloseBmpPicture();
        BuildColourMap();
        DrawPanelPixels(pixels);
        // One entry for each panel pixel, row by row from the top, so (x, y) is at y *
        // PanelSourceWidth + x.
        const PanelSourceGrid grid = PanelSourceColours(pixels);
        const std::vector<PaletteEntry>& source = grid.colours;
        int wrong = 0;
        for (int y = 0; y < PanelSourceHeight; ++y)
          for (int x = 0; x < PanelSourceWidth; ++x) {
            const int shown = GetPixel(PanelLeft + x, 44 + y);
            const int matched = MatchColour(source[static_cast<size_t>(y * PanelSourceWidth + x)],
                                            mode, App.DisplayPalette);
            // Colour 12 is passed over, since the cleared panel shows it wherever the picture does
            // not reach.
            if (shown != matched && shown != 12 && ++wrong <= 3)
              ADD_FAILURE() << "(" << x << ", " << y << ") shows " << shown
                            << ", its source matches " << matched;
          }
      }
    }
  }
  PictureOrigin = {};
}

TEST(PanelSource, ThePanelMadeWithoutTheScreenIsThePanelDrawn) {
  // Every depth, run-length data, a picture taller and one narrower than
  // the panel, fitted or not, in each treatment: the colour numbers made
  // from the rows are those drawing them leaves in the cleared panel.
  const std::string bmp = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/";
  for (const std::string& file :
       {bmp + "im3_1bit.bmp", bmp + "im3_4bit.bmp", bmp + "im3_rle8_logo.bmp", bmp + "im_32bit.bmp",
        bmp + "topdown_24bit.bmp", Fixtures + "flat.jpg", Fixtures + "rose_rgba8.png",
        std::string(MIRVOLT_SOURCE_DIR) + "/samples/RINGS.BMP"}) {
    for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
      for (const bool fit : {false, true}) {
        SCOPED_TRACE(file + ", mode " + std::to_string(mode) + (fit ? ", fitted" : ""));
        testing_bmp::StartMainScreen(mode);
        ASSERT_TRUE(OpenPictureFile(file, FitRequest{fit, mode == ModeBlackWhite ? 1 : 2}).ok());
        PixelBuffer pixels;
        ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
        CloseBmpPicture();
        BuildColourMap();
        // Made before the drawing, while the panel is still cleared, so the numbers cannot have
        // been taken from the drawn picture.
        const std::vector<uint8_t> made = PanelColourNumbers(pixels);
        DrawPanelPixels(pixels);
        // One number for each of the 64,000 panel pixels. The loop below indexes by that layout
        // and must not run past the end.
        ASSERT_EQ(made.size(), size_t{320 * 200});
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 320; ++x) {
            const int drawn = GetPixel(PanelLeft + x, 44 + y);
            const int value = made[static_cast<size_t>(y * 320 + x)];
            // Here colour 12 is compared too: outside the picture the made panel has to hold the
            // cleared panel's colour itself.
            if (drawn != value && ++wrong <= 3)
              ADD_FAILURE() << "(" << x << ", " << y << ") drawn " << drawn << ", made " << value;
          }
      }
    }
  }
  PictureOrigin = {};
}

}  // namespace
}  // namespace mirvolt
