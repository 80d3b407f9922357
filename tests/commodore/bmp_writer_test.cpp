// The viewer frame written as a PC picture, read back by the program's own
// BMP reader and by ImageMagick when the machine has it.
#include "commodore/bmp_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "picture/bmp_reader.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;

// The stream is a temporary, flushed and closed at the end of the statement, so a command started
// next finds the whole file.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The shell exits with 0 only when it finds convert on the PATH.
bool HaveImageMagick() { return std::system("command -v convert > /dev/null 2>&1") == 0; }

// A viewer frame that uses every colour number, the Commodore ones and the
// mode's own 16 to 255; multicolour pictures have each pixel twice.
void DrawFrame(FrameKind kind) {
  InitGraph(DisplayMode::Colour256);
  SetCommodorePalette();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // In multicolour, x = 10 and x = 11 both give column 5, which makes the doubled pixels.
      const int column = kind == FrameKind::Multicolour ? x / 2 : x;
      // The product term keeps rows from being plain shifted copies of each other. Hires (10, 20)
      // gives 30 + 140 + 200 / 9 = 192, with the division rounded down.
      PutPixel(x, y, (column * 3 + y * 7 + column * y / 9) % 256);
    }
}

// The colour the frame shows at BMP pixel (x, y) of a picture of `kind`.
std::array<uint8_t, 3> FrameColour(FrameKind kind, int x, int y) {
  // BMP column 80 of a multicolour picture is screen columns 160 and 161; the left one stands for
  // both.
  const int screen_x = kind == FrameKind::Multicolour ? 2 * x : x;
  return ShownColour(Screen(), static_cast<uint8_t>(GetPixel(screen_x, y)));
}

// The BMP reader keeps its picture in globals such as BmpInfo and BmpPalette, so it is reset
// before and after each test to keep one test's picture out of the next.
class BmpWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::MakeTempFolder("mirvolt-bmp-writer");
    ResetBmpReader();
  }
  void TearDown() override {
    ResetBmpReader();
    test_support::RemoveTempFolder(folder_);
  }
  fs::path folder_;
};

TEST_F(BmpWriterTest, OurReaderGetsBackEveryColourNumberAndColourUndoubled) {
  for (const FrameKind kind : {FrameKind::Multicolour, FrameKind::Hires}) {
    const int width = kind == FrameKind::Multicolour ? 160 : 320;
    SCOPED_TRACE(width);
    DrawFrame(kind);
    const std::vector<uint8_t> bmp = ViewerFrameBmp(Screen(), kind);
    // File header, info header, 256 table entries of 4 bytes, then the rows. Both widths are
    // multiples of 4, so no row needs padding: 33,078 bytes for 160 and 65,078 for 320.
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + static_cast<size_t>(width) * 200u);

    ASSERT_TRUE(OpenBmpBytes(bmp).ok());
    EXPECT_EQ(BmpInfo.headerSize, 40u);
    EXPECT_EQ(BmpInfo.width, width);
    EXPECT_EQ(BmpInfo.height, 200);
    EXPECT_EQ(BmpInfo.bitsPerPixel, 8);
    EXPECT_EQ(BmpInfo.compression, BmpUncompressed);
    // A shorter table ends the test here, before the loops below compare 256 entries.
    ASSERT_EQ(BmpPaletteCount, 256u);
    // The table is the viewer's palette, colours 0 to 15 the Commodore ones.
    for (size_t i = 0; i < 256; ++i)
      EXPECT_EQ(BmpPalette[i], Screen().registers[i]) << "table entry " << i;
    // Matching the registers alone would also pass if the screen had the wrong palette loaded.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(BmpPalette[i], CommodorePalette[i]) << i;

    PixelBuffer pixels;
    ASSERT_TRUE(ReadBmpPixelData(pixels).ok());
    CloseBmpPicture();
    ASSERT_EQ(pixels.rows, 200);
    for (int y = 0; y < 200; ++y) {
      const auto row = pixels.Row(199 - y);  // rows come lowest first
      for (int x = 0; x < width; ++x) {
        const int screen_x = kind == FrameKind::Multicolour ? 2 * x : x;
        // Colour numbers are compared, not colours, so two numbers that share a colour cannot be
        // mistaken for each other. ASSERT stops at the first wrong pixel instead of reporting
        // thousands.
        ASSERT_EQ(row[static_cast<size_t>(x)], GetPixel(screen_x, y)) << x << ", " << y;
      }
    }
  }
}

TEST_F(BmpWriterTest, ImageMagickReadsTheFrameColoursPixelForPixel) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const FrameKind kind : {FrameKind::Multicolour, FrameKind::Hires}) {
    const int width = kind == FrameKind::Multicolour ? 160 : 320;
    SCOPED_TRACE(width);
    DrawFrame(kind);
    const fs::path bmp = folder_ / "FRAME.BMP", rgb = folder_ / "frame.rgb",
                   info = folder_ / "info.txt";
    WriteBytes(bmp, ViewerFrameBmp(Screen(), kind));
    // convert runs only if identify succeeds. The rgb: output is bare samples, three bytes a pixel
    // with no header.
    const std::string command = "identify -format '%m %w %h %r %x %y' '" + bmp.string() + "' > '" +
                                info.string() + "' && convert '" + bmp.string() +
                                "' -depth 8 'rgb:" + rgb.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> shown = ReadBytes(info);
    std::istringstream fields(std::string(shown.begin(), shown.end()));
    std::string format, type, space;
    int read_width = 0, read_height = 0;
    double across = 0, down = 0;
    // %r prints two words, the class and the colour space, so six format fields fill seven
    // variables.
    fields >> format >> read_width >> read_height >> type >> space >> across >> down;
    // BMP3: the Windows 3 header (BITMAPINFOHEADER); PseudoClass: a colour table.
    EXPECT_EQ(format + " " + type + " " + space, "BMP3 PseudoClass sRGB");
    EXPECT_EQ(read_width, width);
    EXPECT_EQ(read_height, 200);
    // The resolution gives the pixel shape: a multicolour pixel is twice as
    // wide as it is high.
    EXPECT_GT(down, 0);
    // Only the ratio is checked, which leaves the writer free to choose the resolution itself.
    EXPECT_NEAR(across / down, kind == FrameKind::Multicolour ? 0.5 : 1.0, 0.001);
    const std::vector<uint8_t> colours = ReadBytes(rgb);
    ASSERT_EQ(colours.size(), static_cast<size_t>(width) * 200 * 3);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < width; ++x) {
        // These rows come top first, so y is not flipped as for our reader. At width 160, pixel
        // (5, 2) starts at 3 * 325 = 975.
        const size_t at = 3 * static_cast<size_t>(y * width + x);
        const std::array<uint8_t, 3> read = {colours[at], colours[at + 1], colours[at + 2]};
        ASSERT_EQ(read, FrameColour(kind, x, y)) << x << ", " << y;
      }
  }
}

TEST_F(BmpWriterTest, OnlyTheViewersScreenIsWritten) {
  InitGraph(DisplayMode::Colour16);
  EXPECT_TRUE(ViewerFrameBmp(Screen(), FrameKind::Hires).empty());
}

TEST_F(BmpWriterTest, ANameTakenInAnyLetterCaseGetsTheNextFreeNumber) {
  // Each file holds its own name, so an overwritten one shows in the check at the end.
  const auto make = [&](const std::string& name) { std::ofstream(folder_ / name) << name; };
  const std::string folder = folder_.string();
  EXPECT_EQ(FreeBmpName("PIC", folder), "PIC.BMP");
  make("pic.bmp");
  EXPECT_EQ(FreeBmpName("PIC", folder), "PIC-1.BMP");
  make("Pic-1.Bmp");
  make("PIC-3.BMP");
  // Numbers 1 and 3 are taken, so the gap at 2 is used rather than the number after the highest.
  EXPECT_EQ(FreeBmpName("PIC", folder), "PIC-2.BMP");

  // Asking for a name did not reserve it: the write gets the same PIC-2.BMP.
  const BmpWriteResult first = WriteNewBmp("PIC", {'B', 'M'}, folder);
  EXPECT_EQ(first.error, 0);
  EXPECT_EQ(first.name, "PIC-2.BMP");
  // That write filled the gap, so 1 to 3 are now taken and 4 is next.
  const BmpWriteResult second = WriteNewBmp("PIC", {'B', 'M'}, folder);
  EXPECT_EQ(second.name, "PIC-4.BMP");
  for (const char* kept : {"pic.bmp", "Pic-1.Bmp", "PIC-3.BMP"})
    EXPECT_EQ(ReadBytes(folder_ / kept), std::vector<uint8_t>(kept, kept + std::strlen(kept)));
  EXPECT_EQ(ReadBytes(folder_ / "PIC-2.BMP"), (std::vector<uint8_t>{'B', 'M'}));
}

}  // namespace
}  // namespace mirvolt
