// The viewer PRGs run on the test machine from their SYS address: the
// picture's bytes where the VIC shows them, the VIC set for them, a key,
// and the machine as BASIC had it; the FLI raster routine line by line
// against the cycles each line allows; the slideshow through a KERNAL of
// the test's own.
#include "commodore/viewer_prg.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "commodore/picture_files.h"
#include "commodore/viewer_code.h"
#include "commodore/viewer_test_support.h"
#include "support/c64_machine.h"
#include "support/vic_frame.h"

namespace mirvolt {
namespace {

using test::C64Machine;
using test::CycleAt;
using test::PositionOf;

// The key wait is shared code at one address in every viewer.
namespace symbols = viewer_code::multicolour::symbols;
static_assert(symbols::wait_press == viewer_code::hires::symbols::wait_press &&
              symbols::wait_press == viewer_code::fli::symbols::wait_press &&
              symbols::wait_release == viewer_code::fli::symbols::wait_release);

constexpr uint16_t SysAddress = 2061;
constexpr uint64_t FrameCycles = test::CyclesPerFrame;
constexpr int StopColumn = 7, StopRow = 7;  // RUN/STOP in the keyboard matrix
constexpr int AColumn = 1, ARow = 2;        // the A key

// Picture data in which neighbouring bytes and the blocks differ, so that a
// byte out of place shows.
struct KnownPicture {
  CommodoreBitmap bitmap{};
  ScreenMemory screen{};
  ColourMemory colour{};
  std::vector<uint8_t> fli_layout = std::vector<uint8_t>(fli::Size);
  KnownPicture() {
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13 + 5);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i * 3 + 2);
    for (size_t i = 0; i < fli_layout.size(); ++i)
      fli_layout[i] = static_cast<uint8_t>(i * 11 + i / 1024);
    fli_layout[fli::Background] = 0x0B;
  }
};

// A machine at BASIC's READY: a text screen and its colours of its own.
struct BasicMachine {
  C64Machine machine;
  std::vector<uint8_t> text_screen;
  std::array<uint8_t, 1024> text_colours{};
  uint8_t stack_pointer = 0;
  BasicMachine() {
    for (uint16_t i = 0; i < 1000; ++i) machine.ram[0x0400 + i] = static_cast<uint8_t>(i % 64);
    for (size_t i = 0; i < text_colours.size(); ++i) text_colours[i] = static_cast<uint8_t>(14 - i % 3);
    machine.colour_memory = text_colours;
    machine.vic[0x15] = 0x03;  // two sprites on, to be switched off and back
    machine.ram[0xEA] = 0x00;
    text_screen.assign(machine.ram.begin() + 0x0400, machine.ram.begin() + 0x0800);
    machine.s = 0xF6;
    machine.p = 0x20;  // interrupts allowed, as BASIC runs
    stack_pointer = machine.s;
  }
  void Start(const std::vector<uint8_t>& prg) {
    ASSERT_EQ(machine.LoadPrg(prg), viewer_prg::LoadAddress);
    machine.Call(SysAddress);
  }
  // Runs to the key wait; false when the viewer never got there.
  bool RunToKeyWait() { return machine.RunUntil(symbols::wait_press, 40 * FrameCycles); }
  // A key pressed and let go; true when the viewer returned to BASIC.
  bool PressKey(int column, int row) {
    machine.keyboard = test::KeyDown(column, row);
    if (!machine.RunUntil(symbols::wait_release, 4 * FrameCycles)) return false;
    machine.RunUntil(0, 3 * FrameCycles);  // the key still down: nothing ends
    if (machine.returned()) return false;
    machine.keyboard = nullptr;
    machine.RunUntil(0, 4 * FrameCycles);
    return machine.returned();
  }
  void ExpectBasicAsItWas(const std::string& what) {
    EXPECT_FALSE(machine.jammed) << what;
    EXPECT_EQ(machine.vic[0x11], 0x1B) << what;
    EXPECT_EQ(machine.vic[0x16], 0xC8) << what;
    EXPECT_EQ(machine.vic[0x18], 0x15) << what;
    EXPECT_EQ(machine.vic[0x20], 0x0E) << what;
    EXPECT_EQ(machine.vic[0x21], 0x06) << what;
    EXPECT_EQ(machine.vic[0x15], 0x03) << what;
    EXPECT_EQ(machine.cia2_port, 0x97) << what;
    EXPECT_EQ(machine.cia1_columns, 0x7F) << what;
    EXPECT_EQ(machine.s, stack_pointer) << what;
    EXPECT_EQ(machine.p & 0x04, 0) << what << ": interrupts allowed again";
    EXPECT_TRUE(std::equal(text_screen.begin(), text_screen.end(), machine.ram.begin() + 0x0400))
        << what;
    EXPECT_EQ(machine.colour_memory, text_colours) << what;
  }
};

bool RamHolds(const C64Machine& machine, uint16_t at, std::span<const uint8_t> bytes) {
  return std::equal(bytes.begin(), bytes.end(), machine.ram.begin() + at);
}
bool ColourMemoryHolds(const C64Machine& machine, std::span<const uint8_t> colours) {
  for (size_t i = 0; i < colours.size(); ++i)
    if (machine.colour_memory[i] != (colours[i] & 15)) return false;
  return true;
}

TEST(ViewerPrg, MulticolourViewersShowThePictureAndGiveBasicBackOnAKey) {
  const KnownPicture picture;
  const std::vector<uint8_t> art_studio =
      ArtStudioFile(picture.bitmap, picture.screen, picture.colour, 0x05, 0x0C);
  // Without its load address, and a background byte with high bits set.
  std::vector<uint8_t> koala_plain =
      KoalaFile(picture.bitmap, picture.screen, picture.colour, 0x19);
  koala_plain.erase(koala_plain.begin(), koala_plain.begin() + LoadAddressSize);
  struct Case {
    std::string what;
    std::vector<uint8_t> prg;
    uint8_t border, background;
  };
  const Case cases[] = {
      {"Koala as Save writes it",
       MakeMulticolourViewerPrg(KoalaFile(picture.bitmap, picture.screen, picture.colour, 0x09))
           .bytes,
       0x09, 0x09},
      {"Koala without its load address",
       MakeMulticolourViewerPrg(koala_plain).bytes,
       0x09, 0x09},
      {"Art Studio with its border", MakeArtStudioViewerPrg(art_studio).bytes, 0x05, 0x0C},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.prg.empty()) << c.what;
    BasicMachine basic;
    basic.Start(c.prg);
    ASSERT_TRUE(basic.RunToKeyWait()) << c.what;
    const C64Machine& m = basic.machine;
    EXPECT_EQ(m.cia2_port & 3, 2) << c.what << ": bank 1, $4000-$7FFF";
    EXPECT_EQ(m.vic[0x11], 0x3B) << c.what << ": bitmap mode, display on, 25 rows";
    EXPECT_EQ(m.vic[0x16], 0x18) << c.what << ": multicolour";
    EXPECT_EQ(m.vic[0x18], 0x78) << c.what << ": screen $5C00, bitmap $6000";
    EXPECT_EQ(m.vic[0x20], c.border) << c.what;
    EXPECT_EQ(m.vic[0x21], c.background) << c.what;
    EXPECT_EQ(m.vic[0x15], 0) << c.what << ": no sprites";
    EXPECT_TRUE(RamHolds(m, 0x6000, picture.bitmap)) << c.what;
    EXPECT_TRUE(RamHolds(m, 0x5C00, picture.screen)) << c.what;
    EXPECT_TRUE(ColourMemoryHolds(m, picture.colour)) << c.what;
    EXPECT_TRUE(basic.PressKey(AColumn, ARow)) << c.what;
    EXPECT_EQ(basic.machine.a, viewer_prg::EndedByKey) << c.what;
    basic.ExpectBasicAsItWas(c.what);
  }
}

TEST(ViewerPrg, HiresViewerShowsWhiteOnBlack) {
  const KnownPicture picture;
  const PrgResult prg = MakeHiresViewerPrg(HiresFile(picture.bitmap));
  ASSERT_TRUE(prg.ok()) << prg.error;
  BasicMachine basic;
  basic.Start(prg.bytes);
  ASSERT_TRUE(basic.RunToKeyWait());
  const C64Machine& m = basic.machine;
  EXPECT_EQ(m.cia2_port & 3, 2);
  EXPECT_EQ(m.vic[0x11], 0x3B);
  EXPECT_EQ(m.vic[0x16] & 0x10, 0) << "hires, not multicolour";
  EXPECT_EQ(m.vic[0x18], 0x78);
  EXPECT_EQ(m.vic[0x20], 0x00);
  EXPECT_TRUE(RamHolds(m, 0x6000, picture.bitmap));
  EXPECT_TRUE(RamHolds(m, 0x5C00, std::vector<uint8_t>(1000, 0x10))) << "1 bits white, 0 black";
  EXPECT_TRUE(basic.PressKey(AColumn, ARow));
  basic.ExpectBasicAsItWas("hires");
}

TEST(ViewerPrg, ViewersRunOneAfterAnotherAndAgain) {
  const KnownPicture picture;
  const auto koala =
      MakeMulticolourViewerPrg(KoalaFile(picture.bitmap, picture.screen, picture.colour, 1)).bytes;
  const auto fli = MakeFliViewerPrg(FliFile(picture.fli_layout)).bytes;
  const std::span<const uint8_t> fli_bitmap =
      std::span(picture.fli_layout).subspan(fli::Bitmap, BitmapSize);
  BasicMachine basic;
  // Koala, FLI, then RUN again without loading: the FLI data moved over its
  // old place the first time, and the second run must show the same.
  const struct {
    const std::vector<uint8_t>* load;  // nothing: run what is loaded
    std::span<const uint8_t> bitmap;
  } runs[] = {{&koala, picture.bitmap}, {&fli, fli_bitmap}, {nullptr, fli_bitmap}};
  for (const auto& run : runs) {
    if (run.load) basic.Start(*run.load);
    else basic.machine.Call(SysAddress);
    ASSERT_TRUE(basic.RunToKeyWait());
    EXPECT_TRUE(RamHolds(basic.machine, 0x6000, run.bitmap));
    ASSERT_TRUE(basic.PressKey(AColumn, ARow));
    basic.ExpectBasicAsItWas(run.load ? "after loading" : "run again");
  }
  EXPECT_TRUE(ColourMemoryHolds(basic.machine, basic.text_colours));
}

TEST(ViewerPrg, FliViewerPutsEveryBlockInBankOne) {
  const KnownPicture picture;
  const PrgResult prg = MakeFliViewerPrg(FliFile(picture.fli_layout));
  ASSERT_TRUE(prg.ok()) << prg.error;
  BasicMachine basic;
  basic.Start(prg.bytes);
  ASSERT_TRUE(basic.RunToKeyWait());
  const C64Machine& m = basic.machine;
  const std::span<const uint8_t> layout(picture.fli_layout);
  EXPECT_EQ(m.cia2_port & 3, 2);
  EXPECT_EQ(m.vic[0x16], 0x18);
  EXPECT_EQ(m.vic[0x15], 0);
  EXPECT_EQ(m.vic[0x20], 0x0B);
  EXPECT_EQ(m.vic[0x21], 0x0B);
  for (size_t r = 0; r < FliScreenCount; ++r)
    EXPECT_TRUE(RamHolds(m, static_cast<uint16_t>(0x4000 + 0x400 * r),
                         layout.subspan(fli::Screens + FliBlockSize * r, ScreenMemorySize)))
        << "screen memory " << r;
  EXPECT_TRUE(RamHolds(m, 0x6000, layout.subspan(fli::Bitmap, BitmapSize)));
  EXPECT_TRUE(ColourMemoryHolds(m, layout.subspan(fli::Colour, ColourMemorySize)));
  EXPECT_TRUE(basic.PressKey(AColumn, ARow));
  basic.ExpectBasicAsItWas("FLI");
}

// The value a register held at `at`, writes in that cycle included.
struct RegisterWrite {
  uint8_t value = 0;
  uint64_t cycle = 0;
  bool found = false;
};
RegisterWrite LastWrite(const C64Machine& m, uint16_t address, uint64_t at) {
  RegisterWrite last;
  for (const test::IoWrite& w : m.io_writes) {
    if (w.cycle > at) break;
    if (w.address == address) last = {w.value, w.cycle, true};
  }
  return last;
}
bool WrittenBetween(const C64Machine& m, uint16_t address, uint64_t from, uint64_t to) {
  for (const test::IoWrite& w : m.io_writes)
    if (w.address == address && w.cycle >= from && w.cycle <= to) return true;
  return false;
}

// Every frame the FLI routine drew, from machines started at different
// points of the frame: on each of the 200 lines (raster 51 + n) $D018
// points at screen memory n & 7 and $D011 scrolls to the line, in time for
// the VIC and, on lines 52-247, with the $D011 write in cycle 14 exactly:
// the badline then starts after the VIC has kept its row counter and loses
// three cell columns, no more. The VIC takes its 40 cycles on each.
TEST(ViewerPrg, FliRoutineSetsEachLinesRegistersInTheCyclesTheLineAllows) {
  const KnownPicture picture;
  const PrgResult prg = MakeFliViewerPrg(FliFile(picture.fli_layout));
  ASSERT_TRUE(prg.ok()) << prg.error;
  for (const uint64_t start : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{5},
                               uint64_t{62}, uint64_t{12345}, FrameCycles - 1}) {
    BasicMachine basic;
    C64Machine& m = basic.machine;
    m.cycle = start;
    basic.Start(prg.bytes);
    for (int waits = 0; waits < 4; ++waits) {
      ASSERT_TRUE(m.RunUntil(symbols::wait_press, 40 * FrameCycles)) << start;
      m.Step();
    }
    std::vector<uint64_t> frames;
    for (const test::IoWrite& w : m.io_writes)
      if (w.address == 0xD018 && PositionOf(w.cycle).line == 52 &&
          (frames.empty() || frames.back() != PositionOf(w.cycle).frame))
        frames.push_back(PositionOf(w.cycle).frame);
    ASSERT_GE(frames.size(), 4u) << start;
    for (const uint64_t frame : frames) {
      for (int n = 0; n < 200; ++n) {
        const int line = 51 + n;
        const auto where = [&] {
          return "start " + std::to_string(start) + ", frame " + std::to_string(frame) +
                 ", line " + std::to_string(line);
        };
        const uint64_t decides = CycleAt(frame, line, 14);
        const RegisterWrite control = LastWrite(m, 0xD011, decides);
        const RegisterWrite memory = LastWrite(m, 0xD018, decides);
        ASSERT_EQ(control.value, 0x38 | (line & 7)) << where();
        ASSERT_EQ(memory.value, ((n & 7) << 4) | 0x08) << where();
        ASSERT_FALSE(WrittenBetween(m, 0xD011, decides + 1, CycleAt(frame, line, 54))) << where();
        ASSERT_FALSE(WrittenBetween(m, 0xD018, decides + 1, CycleAt(frame, line, 54))) << where();
        const int stolen = m.stolen[(CycleAt(frame, line, 1)) / test::CyclesPerLine];
        if (n == 0) {
          // The first line is an ordinary badline: set before cycle 12.
          ASSERT_LT(control.cycle, CycleAt(frame, line, 12)) << where();
          ASSERT_LT(memory.cycle, CycleAt(frame, line, 12)) << where();
          ASSERT_EQ(stolen, 43) << where();
          continue;
        }
        // After the VIC read the line above, and no sooner.
        ASSERT_GT(memory.cycle, CycleAt(frame, line - 1, 54)) << where();
        ASSERT_GT(control.cycle, CycleAt(frame, line - 1, 54)) << where();
        if (line <= 247) {
          ASSERT_EQ(control.cycle, decides) << where();
          ASSERT_EQ(stolen, 40) << where();
        } else {
          ASSERT_EQ(stolen, 0) << where() << ": no badline below line 247";
        }
      }
      // Lines 48-50, above the picture, stay without a badline.
      for (int line = 48; line <= 50; ++line)
        ASSERT_EQ(m.stolen.count(CycleAt(frame, line, 1) / test::CyclesPerLine), 0u) << line;
    }
    EXPECT_FALSE(m.jammed);
  }
}

// The picture the VIC shows in a frame of each viewer's run, worked out from
// the machine's memory and register writes, against the picture as the file
// layouts define it (the tests' own decoders, not the program's). FLI shows
// exactly too, with two limits of the machine: the three leftmost cell
// columns get no screen byte (the layout keeps them in code 0, the
// background), and lines 248-250, below the last line the VIC makes a
// badline on, keep the colours read on line 247 (pixel row 196).
TEST(ViewerPrg, TheVicShowsEachViewersPicture) {
  namespace vt = viewer_test;
  const vt::Multicolour multicolour = vt::RandomMulticolour(21);
  vt::Fli fli = vt::RandomFli(64);
  for (int y = 0; y < 200; ++y)
    for (int column = 0; column < 3; ++column)
      fli.bitmap[static_cast<size_t>((y / 8 * 40 + column) * 8 + y % 8)] = 0;
  vt::Frame fli_expected = vt::DecodeFli(fli);
  for (int y = 197; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto cell = static_cast<size_t>(y / 8 * 40 + x / 8);
      fli_expected[static_cast<size_t>(y * 320 + x)] = vt::MulticolourPixel(
          fli.bitmap, x, y, fli.background, fli.screens[196 % 8][cell], fli.colour[cell]);
    }
  // Hires cells of colours of their own: 1 bits the high four bits.
  ScreenMemory cells{};
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = multicolour.screen[i];
  vt::Frame hires_coloured = vt::DecodeHires(multicolour.bitmap);
  for (size_t i = 0; i < hires_coloured.size(); ++i) {
    const uint8_t screen = cells[static_cast<size_t>(i / 320 / 8 * 40 + i % 320 / 8)];
    hires_coloured[i] = hires_coloured[i] ? screen >> 4 : screen & 15;
  }
  struct Case {
    std::string what;
    PrgResult prg;
    vt::Frame expected;
  };
  const Case cases[] = {
      {"hires in the colours of each cell",
       MakeHiresViewerPrg(vt::HiresFile(multicolour.bitmap, false), cells), hires_coloured},
      {"multicolour", MakeMulticolourViewerPrg(vt::KoalaFile(multicolour, true)),
       vt::DecodeMulticolour(multicolour)},
      {"hires", MakeHiresViewerPrg(vt::HiresFile(multicolour.bitmap, true)),
       vt::DecodeHires(multicolour.bitmap)},
      {"FLI", MakeFliViewerPrg(vt::FliFile(fli, true)), fli_expected},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.prg.ok()) << c.what << ": " << c.prg.error;
    BasicMachine basic;
    basic.Start(c.prg.bytes);
    for (int frames = 0; frames < 3; ++frames) {
      ASSERT_TRUE(basic.RunToKeyWait()) << c.what;
      basic.machine.Step();
    }
    const uint64_t frame = PositionOf(basic.machine.cycle).frame - 1;
    EXPECT_TRUE(vt::SameFrame(test::VicFrame(basic.machine, frame), c.expected)) << c.what;
  }
}

TEST(ViewerPrg, ViewersEndAfterTheirSecondsWithoutAKey) {
  const KnownPicture picture;
  const auto koala =
      MakeMulticolourViewerPrg(KoalaFile(picture.bitmap, picture.screen, picture.colour, 1)).bytes;
  const auto fli = MakeFliViewerPrg(FliFile(picture.fli_layout)).bytes;
  for (const auto* prg : {&koala, &fli}) {
    BasicMachine basic;
    ASSERT_EQ(basic.machine.LoadPrg(*prg), viewer_prg::LoadAddress);
    basic.machine.ram[viewer_prg::SecondsByte] = 2;
    basic.machine.Call(viewer_prg::Entry);
    ASSERT_TRUE(basic.RunToKeyWait());
    const uint64_t shown = basic.machine.cycle;
    basic.machine.RunUntil(0, 110 * FrameCycles);
    ASSERT_TRUE(basic.machine.returned());
    EXPECT_EQ(basic.machine.a, viewer_prg::EndedByTime);
    const uint64_t frames = (basic.machine.cycle - shown) / FrameCycles;
    EXPECT_GE(frames, 99u);
    EXPECT_LE(frames, 102u);
    basic.ExpectBasicAsItWas("after its time");
  }
}

TEST(ViewerPrg, SizesStayWithinTheirDataAndTheCodesAllowance) {
  const KnownPicture picture;
  struct Case {
    std::string what;
    size_t size, data, allowance;
  };
  const Case cases[] = {
      {"Koala",
       MakeMulticolourViewerPrg(KoalaFile(picture.bitmap, picture.screen, picture.colour, 0))
           .bytes.size(),
       koala::Size, 512},
      {"hires", MakeHiresViewerPrg(HiresFile(picture.bitmap)).bytes.size(), hires::Size, 512},
      {"hires with cell colours",
       MakeHiresViewerPrg(HiresFile(picture.bitmap), picture.screen).bytes.size(),
       hires::Size + ScreenMemorySize, 512},
      {"FLI", MakeFliViewerPrg(FliFile(picture.fli_layout)).bytes.size(), 17001, 1536},
  };
  for (const Case& c : cases) {
    EXPECT_LE(c.size, LoadAddressSize + c.data + c.allowance) << c.what;
    std::cout << c.what << " viewer PRG: " << c.size << " bytes, "
              << (c.size + 253) / 254 << " disk blocks\n";
  }
}

TEST(ViewerPrg, EachSavedKindGetsItsOwnViewer) {
  const KnownPicture picture;
  const std::vector<uint8_t> koala = KoalaFile(picture.bitmap, picture.screen, picture.colour, 3);
  const std::vector<uint8_t> fli = FliFile(picture.fli_layout);
  const std::vector<uint8_t> hires = HiresFile(picture.bitmap);
  EXPECT_EQ(MakeViewerPrg(SavedKind::Koala, koala).bytes, MakeMulticolourViewerPrg(koala).bytes);
  EXPECT_EQ(MakeViewerPrg(SavedKind::Fli, fli).bytes, MakeFliViewerPrg(fli).bytes);
  EXPECT_EQ(MakeViewerPrg(SavedKind::Hires, hires).bytes, MakeHiresViewerPrg(hires).bytes);
  EXPECT_NE(MakeFliViewerPrg(fli).bytes, MakeMulticolourViewerPrg(koala).bytes);
}

TEST(ViewerPrg, FilesOfOtherSizesAreRefusedWithTheirSize) {
  struct Case {
    std::string what;
    PrgResult result;
    std::string error;
  };
  const std::vector<uint8_t> short_file(9000, 0);
  const Case cases[] = {
      {"Koala", MakeViewerPrg(ViewerKind::Koala, short_file),
       "A Koala picture has 10,001 to 10,003 bytes, not 9000"},
      {"Art Studio", MakeViewerPrg(ViewerKind::ArtStudio, short_file),
       "An Art Studio picture has 10,016 or 10,018 bytes, not 9000"},
      {"FLI", MakeViewerPrg(ViewerKind::Fli, short_file),
       "An FLI picture has 17,401 to 17,410 bytes, not 9000"},
      {"hires", MakeViewerPrg(ViewerKind::Hires, short_file),
       "A hires picture has 8,000 or 8,002 bytes, not 9000"},
      {"FLI with a background per line",
       MakeViewerPrg(ViewerKind::Fli, std::vector<uint8_t>(FliRasterFileSize, 0)),
       "An FLI picture with a background for each raster line is not made a viewer"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result.ok()) << c.what;
    EXPECT_TRUE(c.result.bytes.empty()) << c.what;
    EXPECT_EQ(c.result.error, c.error) << c.what;
  }
}

TEST(ViewerPrg, DiskFileNamesAreTheBaseNameInPetscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"sunset.koa", "SUNSET"},
      {"pictures/My Photo_2.fli", "MY PHOTO-2"},
      {"a-very-long-picture-name.hir", "A-VERY-LONG-PICT"},
      {"archive.tar.koa", "ARCHIVE.TAR"},
      {".koa", ".KOA"},
      {"dir/", "PICTURE"},
      {"\xc3\xa9t\xc3\xa9.koa", "--T--"},
  };
  for (const auto& [pc_name, disk_name] : cases)
    EXPECT_EQ(DiskFileName(pc_name), disk_name) << pc_name;
}

TEST(ViewerPrg, SlideshowRefusesWhatItCannotShow) {
  EXPECT_FALSE(MakeSlideshowPrg({}, 0).ok());
  EXPECT_FALSE(MakeSlideshowPrg({"A"}, 256).ok());
  EXPECT_FALSE(MakeSlideshowPrg({"A"}, -1).ok());
  EXPECT_FALSE(MakeSlideshowPrg({""}, 0).ok());
  EXPECT_TRUE(MakeSlideshowPrg({"SIXTEEN-LETTERS!"}, 255).ok());
  EXPECT_FALSE(MakeSlideshowPrg({"SEVENTEEN-LETTERS"}, 0).ok());
  EXPECT_FALSE(MakeSlideshowPrg(std::vector<std::string>(SlideshowMaxFiles + 1, "A"), 0).ok());
  EXPECT_TRUE(
      MakeSlideshowPrg(std::vector<std::string>(SlideshowMaxFiles, "SIXTEEN-LETTERS!"), 0).ok());
}

// A disk drive and the three KERNAL calls the slideshow makes, trapped.
struct TrappedKernal {
  std::map<std::string, std::vector<uint8_t>> disk;
  std::vector<std::string> loads;  // every name LOAD was asked for
  std::string name;
  uint8_t device = 0, secondary = 0;
  void Attach(C64Machine& m) {
    m.trap = [this](C64Machine& machine) {
      switch (machine.pc) {
        case 0xFFBD:  // SETNAM
          name.clear();
          for (int i = 0; i < machine.a; ++i)
            name.push_back(static_cast<char>(machine.ram[(machine.x | machine.y << 8) + i]));
          break;
        case 0xFFBA:  // SETLFS
          device = machine.x;
          secondary = machine.y;
          break;
        case 0xFFD5: {  // LOAD
          loads.push_back(name);
          const auto file = disk.find(name);
          if (file == disk.end()) {
            machine.p |= 0x01;
            machine.a = 4;  // file not found
          } else {
            machine.LoadPrg(file->second);
            machine.p &= 0xFE;
          }
          break;
        }
        default:
          return false;
      }
      machine.ReturnFromTrap();
      return true;
    };
  }
};

TEST(ViewerPrg, SlideshowLoadsEachViewerInTurnOnAKeyOrItsTime) {
  const KnownPicture picture;
  TrappedKernal kernal;
  kernal.disk["SUNSET"] =
      MakeMulticolourViewerPrg(KoalaFile(picture.bitmap, picture.screen, picture.colour, 0x07))
          .bytes;
  kernal.disk["RINGS"] = MakeHiresViewerPrg(HiresFile(picture.bitmap)).bytes;
  const PrgResult show = MakeSlideshowPrg({"SUNSET", "GONE", "RINGS"}, 1);
  ASSERT_TRUE(show.ok()) << show.error;

  BasicMachine basic;
  C64Machine& m = basic.machine;
  kernal.Attach(m);
  m.ram[0xBA] = 8;  // loaded from drive 8
  basic.Start(show.bytes);

  // The first picture, then the next after its second.
  ASSERT_TRUE(basic.RunToKeyWait());
  EXPECT_EQ(kernal.loads, std::vector<std::string>{"SUNSET"});
  EXPECT_EQ(kernal.device, 8);
  EXPECT_EQ(kernal.secondary, 1) << "each viewer to its own address";
  EXPECT_EQ(m.vic[0x21], 0x07);
  EXPECT_EQ(m.ram[viewer_prg::SecondsByte], 1);
  const uint64_t shown = m.cycle;
  // The viewer's key wait comes round every frame: the next picture is the
  // one after the next LOAD.
  const auto next_picture = [&] {
    if (!m.RunUntil(0xFFD5, 200 * FrameCycles)) return false;
    m.Step();
    return basic.RunToKeyWait();
  };
  ASSERT_TRUE(next_picture());
  EXPECT_EQ(kernal.loads, (std::vector<std::string>{"SUNSET", "GONE", "RINGS"}))
      << "a missing file is passed over";
  EXPECT_GE((m.cycle - shown) / FrameCycles, 49u);
  EXPECT_EQ(m.vic[0x20], 0x00);
  EXPECT_TRUE(RamHolds(m, 0x5C00, std::vector<uint8_t>(1000, 0x10)));

  // A key: the first again.
  m.keyboard = test::KeyDown(AColumn, ARow);
  ASSERT_TRUE(m.RunUntil(symbols::wait_release, 4 * FrameCycles));
  m.keyboard = nullptr;
  ASSERT_TRUE(next_picture());
  EXPECT_EQ(kernal.loads.size(), 4u);
  EXPECT_EQ(kernal.loads.back(), "SUNSET");
  EXPECT_EQ(m.vic[0x21], 0x07);

  // RUN/STOP ends the show: BASIC as it was.
  EXPECT_TRUE(basic.PressKey(StopColumn, StopRow));
  EXPECT_EQ(kernal.loads.size(), 4u);
  basic.ExpectBasicAsItWas("after the slideshow");
}

TEST(ViewerPrg, SlideshowWithNothingToShowEnds) {
  TrappedKernal kernal;
  const PrgResult show = MakeSlideshowPrg({"GONE", "LOST"}, 0);
  ASSERT_TRUE(show.ok()) << show.error;
  BasicMachine basic;
  kernal.Attach(basic.machine);
  basic.Start(show.bytes);
  basic.machine.RunUntil(0, 10 * FrameCycles);
  EXPECT_TRUE(basic.machine.returned());
  EXPECT_EQ(kernal.loads, (std::vector<std::string>{"GONE", "LOST"}));
  EXPECT_EQ(kernal.device, 8) << "no drive known: the first";
  basic.ExpectBasicAsItWas("nothing shown");
}

}  // namespace
}  // namespace mirvolt
