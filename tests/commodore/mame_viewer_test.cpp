// The viewer PRGs run on an emulated Commodore 64 (MAME, with ROMs the test
// makes itself, see mame_machine.h) and show, pixel for pixel, the frame
// this program's own viewer shows for the same picture file. The FLI
// viewer's picture is not compared: MAME does not stall the processor on
// the lines where the VIC-II reads screen memory, and its picture of an FLI
// routine timed for the machine is scrambled beyond the pixels that need no
// screen memory (the routine's timing is checked by the cycle-counting 6502
// of the tests). What FLI shares with multicolour is checked in the
// machine's state instead: the bank, the registers that hold for the whole
// picture, the bitmap, the eight screen memories and colour RAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "../ui/ui_run_fixture.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_prg.h"
#include "commodore/viewer_renderers.h"
#include "mame_machine.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "support/file_bytes.h"
#include "viewer_test_support.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using namespace mame_test;
using namespace viewer_test;

const fs::path MameSources = fs::path(MIRVOLT_SOURCE_DIR) / "tests/commodore/mame";

TEST(MamePlaTest, TheFuseMapSelectsWhatTheMemoryMapSays) {
  const std::vector<uint8_t> map = PlaFuseMap(C64PlaTerms());
  ASSERT_EQ(map.size(), 245u) << "the size of MAME's 906114-01 region";
  const auto selected = [](uint8_t outputs, PlaOutput output) { return !((outputs >> output) & 1); };
  for (int port = 0; port < 8; ++port) {
    for (int page = 0; page < 16; ++page) {
      for (const int read : {0, 1}) {
        uint32_t input = static_cast<uint32_t>((port << Loram) | (read << Read) | (1 << Game) |
                                               (1 << Exrom) | (1 << Ba));
        input |= static_cast<uint32_t>(((page >> 3) & 1) << A15 | ((page >> 2) & 1) << A14 |
                                       ((page >> 1) & 1) << A13 | (page & 1) << A12);
        const uint8_t outputs = PlaOutputsFor(map, input);
        Chip expected = DocumentedRead(port & 1, port & 2, port & 4, page);
        if (!read && expected != Chip::Io) expected = Chip::Ram;
        SCOPED_TRACE("port " + std::to_string(port) + ", page " + std::to_string(page) +
                     (read ? ", read" : ", write"));
        EXPECT_EQ(selected(outputs, CasRam), expected == Chip::Ram);
        EXPECT_EQ(selected(outputs, BasicRom), expected == Chip::Basic);
        EXPECT_EQ(selected(outputs, KernalRom), expected == Chip::Kernal);
        EXPECT_EQ(selected(outputs, CharRom), expected == Chip::CharRom);
        EXPECT_EQ(selected(outputs, Io), expected == Chip::Io);
        EXPECT_EQ(selected(outputs, ColourWrite), expected == Chip::Io && !read);
        EXPECT_FALSE(selected(outputs, RomL) || selected(outputs, RomH));
      }
    }
  }
  // The VIC-II: the character ROM at $1000 of banks 0 and 2 only.
  for (uint32_t va = 0; va < 8; ++va) {
    const uint32_t input = 1u << VicAccess | 1u << Read | ((va >> 2) & 1) << Va14 |
                           ((va >> 1) & 1) << Va13 | (va & 1) << Va12;
    EXPECT_EQ(!((PlaOutputsFor(map, input) >> CharRom) & 1), va == 0b101) << va;
  }
}

class MameViewerTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    mame_ = MameProgram();
    if (mame_.empty()) GTEST_SKIP() << "mame is not installed (scripts/install-deps.sh installs it)";
    UiRunTest::SetUp();
    Restart({});
    ResetViewerBuffers();
    ScreenStrips = {};
    CreateScratchFolder();
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    App.ConvToPcFlag = 1;  // the loaders show the picture and return
    MakeMachine();
  }
  void TearDown() override {
    if (mame_.empty()) return;
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  // The ROM set and the two programs assembled from their sources.
  void MakeMachine() {
    const fs::path roms = folder_ / "roms" / "c64";
    fs::create_directories(roms);
    WriteBytes(roms / "901226-01.u3", std::vector<uint8_t>(8192, 0));  // BASIC
    WriteBytes(roms / "901225-01.u5", std::vector<uint8_t>(4096, 0));  // characters
    WriteBytes(roms / "906114-01.u17", PlaFuseMap(C64PlaTerms()));
    const std::string kernal = "acme -f plain -o " + Quoted((roms / "901227-03.u4").string()) +
                               " " + Quoted((MameSources / "kernal.asm").string());
    const std::string palette = "acme -f cbm -o " + Quoted((folder_ / "palette.prg").string()) +
                                " " + Quoted((MameSources / "palette.asm").string());
    ASSERT_EQ(std::system(kernal.c_str()), 0) << kernal;
    ASSERT_EQ(std::system(palette.c_str()), 0) << palette;
    ASSERT_EQ(fs::file_size(roms / "901227-03.u4"), 8192u);
  }

  // Runs `prg` after the palette program; the snapshots of both. With
  // `state`, the machine's state at the viewer's snapshot is written there
  // (run_viewer.lua says what it holds).
  std::pair<Snapshot, Snapshot> RunInMame(const std::vector<uint8_t>& prg,
                                          const fs::path& state = {}) {
    WriteBytes(folder_ / "viewer.prg", prg);
    fs::remove_all(folder_ / "snap");
    if (!state.empty()) fs::remove(state);
    // Every file MAME keeps goes below the test's folder: no settings of
    // the user's are read or written.
    const std::string command =
        "cd " + Quoted(folder_.string()) +
        " && MIRVOLT_PALETTE_PRG=palette.prg MIRVOLT_VIEWER_PRG=viewer.prg" +
        (state.empty() ? std::string() : " MIRVOLT_STATE_FILE=" + Quoted(state.string())) +
        " MIRVOLT_VIEWER_FRAMES=100 HOME=" + Quoted(folder_.string()) + " timeout 120 " + mame_ +
        " c64p -noreadconfig -rompath roms -iec8 '' -video none -sound none -nothrottle"
        " -skip_gameinfo -snapshot_directory snap -snapname %i -autoboot_script " +
        Quoted((MameSources / "run_viewer.lua").string()) + " > mame.log 2>&1";
    const int status = std::system(command.c_str());
    const auto log = test_support::ReadBytes(folder_ / "mame.log");
    log_ = std::string(log.begin(), log.end());
    // The script says when both snapshots are saved. MAME 0.251 may then
    // crash in its own shutdown (after a program has read the serial bus's
    // port with no drive on it), which costs the test nothing.
    EXPECT_NE(log_.find("mirvolt: snapshots saved"), std::string::npos)
        << command << "\nexit status " << status << "\n" << log_;
    return {ReadSnapshot(folder_ / "snap" / "0000.png"), ReadSnapshot(folder_ / "snap" / "0001.png")};
  }

  // Reads the display window of `shown` as colour numbers, with the
  // palette the first snapshot showed.
  ::testing::AssertionResult FrameOf(const Snapshot& palette, const Snapshot& shown, Frame& frame) {
    if (palette.rgb.empty() || shown.rgb.empty())
      return ::testing::AssertionFailure() << "no snapshot; MAME said:\n" << log_;
    // The window: everything not of the border's colour.
    const uint32_t border = palette.At(0, 0);
    int left = palette.width, top = palette.height, right = -1, bottom = -1;
    for (int y = 0; y < palette.height; ++y)
      for (int x = 0; x < palette.width; ++x)
        if (palette.At(x, y) != border) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right - left + 1 != 320 || bottom - top + 1 != 200)
      return ::testing::AssertionFailure() << "the window is " << right - left + 1 << " x "
                                           << bottom - top + 1 << " at " << left << ", " << top;
    std::map<uint32_t, uint8_t> colours;
    for (int c = 0; c < 16; ++c)
      colours[palette.At(left + (12 + c) * 8 + 4, top + 12 * 8 + 4)] = static_cast<uint8_t>(c);
    if (colours.size() != 16)
      return ::testing::AssertionFailure() << "MAME shows " << colours.size() << " colours, not 16";
    if (shown.width != palette.width || shown.height != palette.height)
      return ::testing::AssertionFailure() << "the snapshots differ in size";
    frame.assign(64000, 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const auto found = colours.find(shown.At(left + x, top + y));
        if (found == colours.end())
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") shows colour "
                                               << std::hex << shown.At(left + x, top + y);
        frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = found->second;
      }
    return ::testing::AssertionSuccess();
  }

  std::string mame_;
  std::string log_;
};

TEST_F(MameViewerTest, MulticolourAndHiresViewersShowOnTheMachineWhatTheViewerShows) {
  std::mt19937 random(7);
  const Bytes hires_bitmap = RandomBytes(random, 8000);
  const struct Case {
    const char* what;
    ViewerKind kind;
    const char* name;
    Bytes file;
    std::function<ViewerOutcome(std::string_view)> show;
  } cases[] = {
      {"Koala", ViewerKind::Koala, "PIC.KOA", KoalaFile(RandomMulticolour(3), true), ShowKoalaFile},
      {"Advanced Art Studio", ViewerKind::ArtStudio, "PIC.PIC",
       ArtStudioFile(RandomMulticolour(4), 9, true), ShowArtStudioFile},
      {"hires", ViewerKind::Hires, "PIC.HIR", HiresFile(hires_bitmap, true), ShowHiresFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetViewerBuffers();
    WriteFile(folder_ / c.name, c.file);
    ASSERT_TRUE(c.show(c.name).ok());
    const Frame expected = ViewerFrame();
    const PrgResult prg = MakeViewerPrg(c.kind, c.file);
    ASSERT_TRUE(prg.ok()) << prg.error;
    const auto [palette, shown] = RunInMame(prg.bytes);
    Frame frame;
    ASSERT_TRUE(FrameOf(palette, shown, frame));
    EXPECT_TRUE(SameFrame(frame, expected));
  }
}

// The machine's state as run_viewer.lua writes it.
struct MachineState {
  uint8_t cia2_port_a = 0, control1 = 0, control2 = 0, memory = 0, border = 0, background = 0;
  Bytes bank;        // the VIC-II's 16 KiB, from its start
  Bytes colour_ram;  // 1,024 bytes, the low four bits the VIC-II's
};

MachineState ReadState(const fs::path& path) {
  const Bytes bytes = test_support::ReadBytes(path);
  MachineState state;
  if (bytes.size() != 6 + 0x4000 + 1024) return state;
  state.cia2_port_a = bytes[0], state.control1 = bytes[1], state.control2 = bytes[2];
  state.memory = bytes[3], state.border = bytes[4], state.background = bytes[5];
  state.bank.assign(bytes.begin() + 6, bytes.begin() + 6 + 0x4000);
  state.colour_ram.assign(bytes.begin() + 6 + 0x4000, bytes.end());
  return state;
}

// `count` bytes of `shown` from `at` against `expected` from its start,
// with `mask` on both (colours: the low four bits).
::testing::AssertionResult SameBytes(const char* what, const Bytes& shown, size_t at,
                                     const Bytes& expected, size_t count, uint8_t mask = 0xff) {
  for (size_t i = 0; i < count; ++i)
    if ((shown[at + i] & mask) != (expected[i] & mask)) {
      std::ostringstream message;
      message << what << " byte " << i << " is $" << std::hex << (shown[at + i] & mask) << ", not $"
              << (expected[i] & mask);
      return ::testing::AssertionFailure() << message.str();
    }
  return ::testing::AssertionSuccess();
}

TEST_F(MameViewerTest, FliViewerLeavesTheMachineShowingThePicturesData) {
  const Fli picture = RandomFli(11);
  const PrgResult prg = MakeViewerPrg(ViewerKind::Fli, FliFile(picture, true));
  ASSERT_TRUE(prg.ok()) << prg.error;
  const fs::path state_file = folder_ / "state.bin";
  RunInMame(prg.bytes, state_file);
  const MachineState state = ReadState(state_file);
  ASSERT_FALSE(state.bank.empty()) << "no state written; MAME said:\n" << log_;

  // The bank: $DD00's low bits, inverted. Only bank 1 ($4000-$7FFF) is RAM
  // throughout for both the VIC-II (banks 0 and 2 show it the character ROM
  // at $1000) and the processor that read it (ROM or I/O in banks 2 and 3).
  EXPECT_EQ(3 - (state.cia2_port_a & 3), 1) << "DD00 = $" << std::hex << int{state.cia2_port_a};
  // Bitmap mode, display on, no extended colours, 25 rows (the vertical
  // scroll changes each line); multicolour, 40 columns, no horizontal
  // scroll; the bitmap in the bank's upper half (the screen memories
  // change each line); the background the picture's, and the border too,
  // as the viewer frames it.
  EXPECT_EQ(state.control1 & 0x78, 0x38) << "D011 = $" << std::hex << int{state.control1};
  EXPECT_EQ(state.control2 & 0x1f, 0x18) << "D016 = $" << std::hex << int{state.control2};
  EXPECT_EQ(state.memory & 0x08, 0x08) << "D018 = $" << std::hex << int{state.memory};
  EXPECT_EQ(state.background & 0x0f, picture.background & 0x0f);
  EXPECT_EQ(state.border & 0x0f, picture.background & 0x0f);

  // Pixel row r of every cell takes codes 1 and 2 from the screen memory at
  // $400 * r in the bank, code 3 from colour RAM.
  EXPECT_TRUE(SameBytes("bitmap", state.bank, 0x2000, picture.bitmap, 8000));
  for (size_t r = 0; r < 8; ++r) {
    const std::string what = "screen memory " + std::to_string(r);
    EXPECT_TRUE(SameBytes(what.c_str(), state.bank, 0x400 * r, picture.screens[r], 1000));
  }
  EXPECT_TRUE(SameBytes("colour RAM", state.colour_ram, 0, picture.colour, 1000, 0x0f));
}

}  // namespace
}  // namespace mirvolt
