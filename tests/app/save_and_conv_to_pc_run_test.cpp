// Save and "Conv. to PC" in the event loop, end to end: a real picture
// converted, saved through the menu and shown again by the viewer; Commodore
// files shown with "Conv. to PC" Yes and the PC pictures that come of them,
// read back by the program's own BMP reader and by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../commodore/viewer_test_support.h"
#include "../platform/ordinary_user.h"
#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/conv_to_pc.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_prg.h"
#include "commodore/viewer_renderers.h"
#include "main_loop_test_support.h"
#include "message_box_test_support.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "support/file_bytes.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using box_test::BoxLine;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;
using viewer_test::Frame;
using viewer_test::SameFrame;

// Sample pictures come from the source tree, while the tests work on copies in folder_, so a run
// can add or replace files there and the samples stay as they are.
const fs::path Samples = fs::path(MIRVOLT_SOURCE_DIR) / "samples";

using test_support::ReadBytes;

// Points of the main screen's controls.
constexpr int ConvertX = 357, ConvertY = 317;
constexpr int BlackWhiteX = 400, BlackWhiteY = 147;
constexpr int FliX = 400, FliY = 367;

// FILE PC, "Open" on the first file the selector lists.
std::vector<ScriptStep> OpenFirstPicture() {
  // The first Enter takes the menu item and the second takes the file in the selector, so a caller
  // has to copy its picture into the folder before the run starts.
  return Join({Type('m'), Type(KeyEnter), Type(KeyEnter)});
}
std::vector<ScriptStep> SaveThroughTheMenu() {
  // One step down separates this item from "Open"; if the menu gains an item between them, these
  // counts must change too.
  return Join({Type('m'), TypeExtended(KeyDown), Type(KeyEnter)});
}
// FILE PC, "Save PRG", the item below Save.
std::vector<ScriptStep> SavePrgThroughTheMenu() {
  return Join({Type('m'), TypeExtended(KeyDown), TypeExtended(KeyDown), Type(KeyEnter)});
}
// SHOW COMMODORE, the entry `downs` lines below "Current".
std::vector<ScriptStep> ShowCommodore(int downs) {
  // KeyRight moves from FILE PC to the next menu, whose first line is "Current".
  std::vector<ScriptStep> steps = Join({Type('m'), TypeExtended(KeyRight)});
  // With `downs` 0 the loop adds nothing and the Enter below falls on "Current"; with 3 it falls
  // on the FLI entry.
  for (int i = 0; i < downs; ++i) steps = Join({steps, TypeExtended(KeyDown)});
  return Join({steps, Type(KeyEnter)});
}
// Distances below "Current" for ShowCommodore. These entries open a file selector, so a caller has
// to add the Enter that takes the file.
constexpr int KoalaEntry = 1, FliEntry = 3, HiresEntry = 4;
// Switches "Conv. to PC" in the menu and leaves the menu.
std::vector<ScriptStep> SwitchConvToPc() {
  // KeyUp from the top line has to come round to this item, and the closing Escape is needed
  // because Enter on it leaves the menu open.
  return Join(
      {Type('m'), TypeExtended(KeyRight), TypeExtended(KeyUp), Type(KeyEnter), Type(KeyEscape)});
}

// Runs the real main loop on a scripted backend. The pictures and messages can only be looked at
// while the loop is running, so steps in the script copy them out and the tests judge the copies
// afterwards.
class SaveAndConvToPcRun : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    // Converters, viewer, BMP reader and "Conv. to PC" keep their state outside the fixture, so
    // without these resets one test's picture could reach the next.
    ResetConverters();
    ResetViewerBuffers();
    ResetBmpReader();
    ResetConvToPc();
    ScreenStrips = {};
    // Conversions are written to the scratch folder, so it has to exist before any run and goes
    // again in TearDown.
    CreateScratchFolder();
  }
  void TearDown() override {
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  void RunLoop(std::vector<ScriptStep> script) {
    // The pause has to come first: the script's keys and taps are meant for the main screen, which
    // follows the splash.
    script.insert(script.begin(), step::Pause(ui_test::SplashMs));
    Restart(std::move(script));
    app_test::RunMainLoopThrough(*backend_);
  }

  // A step that keeps the viewer's screen as it is, colour table included.
  ScriptStep KeepScreen(Framebuffer& into) {
    // The step holds a reference, so `into` must outlive the run. The screen is copied at that
    // very step, because the next key replaces it.
    return step::Call([&into] { into = Screen(); });
  }
};

bool InViewer(const Framebuffer& frame) {
  // 64000 is 320 x 200 with one byte for each pixel. The size is checked along with the mode, so
  // that later code can index the whole frame.
  return frame.mode == DisplayMode::Colour256 && frame.pixels.size() == 64000;
}

size_t ColouredPixels(const Framebuffer& frame) {
  size_t count = 0;
  // The comparison adds 1 for each pixel whose colour number is not 0, so the numbers 0, 5, 5, 0
  // count as 2.
  for (const uint8_t p : frame.pixels) count += p != 0;
  return count;
}

// One run shows the conversion through "Current", saves it, and shows the saved file through its
// own entry. Equal frames prove that the file holds all that the viewer needs.
TEST_F(SaveAndConvToPcRun, TheSavedFileShowsInTheViewerAsCurrentShowsTheConversion) {
  fs::copy_file(Samples / "SUNSET.BMP", folder_ / "SUNSET.BMP");
  // The sizes include a two-byte load address. Koala is 2 + 8000 + 1000 + 1000 + 1 = 10003, with
  // the background colour as the last byte; FLI is 2 + 17407 = 17409; hires is 2 + 8000 = 8002.
  const struct {
    const char* what;
    std::vector<ScriptStep> settings;
    const char* file;
    size_t size;
    // The load address is stored low byte first, and the low byte is 0 in each case, so 0x60 here
    // stands for $6000.
    uint8_t load_high;
    int entry;
  } cases[] = {
      {"multicolour", {}, "SUNSET.KOA", 10003, 0x60, KoalaEntry},
      {"FLI", Tap(FliX, FliY), "SUNSET.FLI", 17409, 0x3C, FliEntry},
      {"hires", Tap(BlackWhiteX, BlackWhiteY), "SUNSET.HIR", 8002, 0x20, HiresEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The taps of one case change the settings, so each case has to start from the defaults or it
    // would convert in the wrong kind.
    ResetApplicationState();
    Framebuffer current, saved;
    bool told = false;
    // The settings are tapped before the picture is opened, so it is converted in the kind wanted.
    // The spaces leave the viewer or close the box, and the box has to be read before its space.
    RunLoop(Join({c.settings,
                  Tap(ConvertX, ConvertY),
                  OpenFirstPicture(),
                  ShowCommodore(0),
                  {KeepScreen(current)},
                  Type(' '),
                  SaveThroughTheMenu(),
                  {step::Call([&] { told = BoxLine(1, c.file); })},
                  Type(' '),
                  ShowCommodore(c.entry),
                  Type(KeyEnter),
                  {KeepScreen(saved)},
                  Type(' ')}));
    EXPECT_TRUE(told);
    const std::vector<uint8_t> file = ReadBytes(folder_ / c.file);
    // A wrong size has to stop the test here, as the next lines index the first two bytes and a
    // missing file may have none.
    ASSERT_EQ(file.size(), c.size);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], c.load_high);
    ASSERT_TRUE(InViewer(current));
    ASSERT_TRUE(InViewer(saved));
    // Two empty frames would also be equal, so the comparison below counts only if the first frame
    // clearly holds a picture.
    EXPECT_GT(ColouredPixels(current), 10000u) << "the conversion shows a picture";
    EXPECT_TRUE(SameFrame(Frame(saved.pixels.begin(), saved.pixels.end()),
                          Frame(current.pixels.begin(), current.pixels.end())));
    fs::remove(folder_ / c.file);
  }
}

TEST_F(SaveAndConvToPcRun, SavePrgWritesTheViewerOfTheFileSaveWrites) {
  fs::copy_file(Samples / "SUNSET.BMP", folder_ / "SUNSET.BMP");
  bool told = false;
  RunLoop(Join({Tap(FliX, FliY), Tap(ConvertX, ConvertY), OpenFirstPicture(), SaveThroughTheMenu(),
                Type(' '), SavePrgThroughTheMenu(),
                {step::Call([&] { told = BoxLine(1, "SUNSET.PRG"); })}, Type(' ')}));
  EXPECT_TRUE(told);
  // The expected program is built from the FLI file that "Save" wrote in the same run, so this
  // checks that both commands start from the same conversion.
  const PrgResult viewer = MakeViewerPrg(ViewerKind::Fli, ReadBytes(folder_ / "SUNSET.FLI"));
  ASSERT_TRUE(viewer.ok()) << viewer.error;
  EXPECT_EQ(ReadBytes(folder_ / "SUNSET.PRG"), viewer.bytes);
}

// Three runs: the first saves in colour, the second converts to grey and answers N, the third does
// the same and answers Y.
TEST_F(SaveAndConvToPcRun, ASecondSaveAsksAndYReplacesTheFileAfterAnotherConversion) {
  fs::copy_file(Samples / "SUNSET.BMP", folder_ / "SUNSET.BMP");
  bool asked = false;
  RunLoop(Join({Tap(ConvertX, ConvertY), OpenFirstPicture(), SaveThroughTheMenu(), Type(' ')}));
  const std::vector<uint8_t> colour = ReadBytes(folder_ / "SUNSET.KOA");
  ASSERT_EQ(colour.size(), 10003u);
  // "Grey Scale" converts again; the file is replaced only on Y.
  RunLoop(Join({Tap(ConvertX, ConvertY),
                OpenFirstPicture(),
                Tap(400, 127),
                SaveThroughTheMenu(),
                {step::Call([&] { asked = BoxLine(0, "SUNSET.KOA exists. Replace it? (Y/N)"); })},
                Type('n')}));
  EXPECT_TRUE(asked);
  EXPECT_EQ(ReadBytes(folder_ / "SUNSET.KOA"), colour);
  RunLoop(Join({Tap(ConvertX, ConvertY), OpenFirstPicture(), Tap(400, 127), SaveThroughTheMenu(),
                Type('y'), Type(' ')}));
  const std::vector<uint8_t> grey = ReadBytes(folder_ / "SUNSET.KOA");
  ASSERT_EQ(grey.size(), 10003u);
  // Both files have the same size, so only their contents can show that the grey conversion really
  // took the place of the colour one.
  EXPECT_NE(grey, colour);
  // The picture and one Koala file: a leftover temporary file or a second name would make it
  // three.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

// The BMP `name` holds the viewer frame `frame`, read by our reader: every
// colour number and table entry, multicolour pictures one pixel per pair.
::testing::AssertionResult BmpHoldsFrame(const std::string& name, const Framebuffer& frame,
                                         int width) {
  // The reader's results are globals, so they are cleared first; otherwise values of a BMP read
  // earlier could pass for this one's.
  ResetBmpReader();
  const BmpResult opened = OpenBmpFile(name);
  if (!opened.ok()) return ::testing::AssertionFailure() << name << ": " << opened.error;
  PixelBuffer pixels;
  const BmpResult read = ReadBmpPixelData(pixels);
  // Closed before the result is looked at, so a failed read does not leave the file open either.
  CloseBmpPicture();
  if (!read.ok()) return ::testing::AssertionFailure() << name << ": " << read.error;
  if (BmpInfo.width != width || BmpInfo.height != 200 || BmpInfo.bitsPerPixel != 8 ||
      BmpPaletteCount != 256)
    return ::testing::AssertionFailure()
           << name << ": " << BmpInfo.width << " x " << BmpInfo.height << ", "
           << BmpInfo.bitsPerPixel << " bits, " << BmpPaletteCount << " colours";
  // The whole table has to match, including entries that no pixel uses.
  for (size_t i = 0; i < 256; ++i)
    if (BmpPalette[i] != frame.registers[i])
      return ::testing::AssertionFailure() << name << ": table entry " << i;
  // 320 / 160 = 2 for multicolour, where the viewer shows each pixel twice, and 1 for hires.
  const int step = 320 / width;
  // The reader's rows run from the bottom up, so the top line y = 0 is Row(199). At width 160, x =
  // 5 is compared with viewer column 10, the first of its pair.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels.Row(199 - y)[static_cast<size_t>(x)] !=
          frame.pixels[static_cast<size_t>(y * 320 + x * step)])
        return ::testing::AssertionFailure() << name << ": pixel " << x << ", " << y;
  return ::testing::AssertionSuccess();
}

// The same through ImageMagick: the colour of every pixel as the viewer
// showed it.
::testing::AssertionResult ImageMagickSeesFrame(const std::string& name, const Framebuffer& frame,
                                                int width) {
  const std::string rgb = name + ".rgb";
  // The rgb: output is bare pixel data, three bytes for each pixel and no header. The single
  // quotes hold only for names without a quote in them, as all names here are.
  const std::string command = "convert '" + name + "' -depth 8 'rgb:" + rgb + "'";
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command;
  const std::vector<uint8_t> colours = ReadBytes(rgb);
  // Removed before the size check, so that no way out leaves the helper file among the pictures.
  fs::remove(rgb);
  // 600 is 200 rows of 3 bytes: 96000 bytes at width 160 and 192000 at width 320.
  if (colours.size() != static_cast<size_t>(width) * 600)
    return ::testing::AssertionFailure() << name << ": " << colours.size() << " bytes";
  const int step = 320 / width;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < width; ++x) {
      const auto shown = ShownColour(frame, frame.pixels[static_cast<size_t>(y * 320 + x * step)]);
      // Here the top row comes first, unlike in the BMP reader's buffer. At width 160, y = 1 and x
      // = 2 give 3 * 162 = 486.
      const size_t at = 3 * static_cast<size_t>(y * width + x);
      if (colours[at] != shown[0] || colours[at + 1] != shown[1] || colours[at + 2] != shown[2])
        return ::testing::AssertionFailure() << name << ": pixel " << x << ", " << y;
    }
  return ::testing::AssertionSuccess();
}

TEST_F(SaveAndConvToPcRun, ConvToPcWritesEachShownPictureAsABmpAndLoadsIt) {
  fs::copy_file(Samples / "SUNSET.KOA", folder_ / "SUNSET.KOA");
  // Copied under another name so that its BMP does not meet SUNSET.BMP and get a number of its
  // own.
  fs::copy_file(Samples / "SUNSET.FLI", folder_ / "DUSK.FLI");
  fs::copy_file(Samples / "RINGS.HIR", folder_ / "RINGS.HIR");
  // Listed before SUNSET, and of no size a Koala picture has.
  std::ofstream(folder_ / "BAD.KOA") << "not a picture";

  Framebuffer koala, koala_again, fli, hires;
  std::vector<std::string> boxes;
  // Makes a step that notes a name only if the box is open with that very name. The name is
  // captured by value because the step runs long after this call has returned.
  const auto named = [&](const std::string& name) {
    return step::Call([&boxes, name] {
      if (BoxLine(0, "The picture is saved as") && BoxLine(1, name)) boxes.push_back(name);
    });
  };
  bool refusal_kept = false, koala_loaded = false;
  // One run takes a refused file, the same Koala picture twice, an FLI and a hires picture. With
  // BAD.KOA listed first, SUNSET needs one step down in the selector. After each picture one space
  // leaves the viewer and another closes the box.
  RunLoop(Join({SwitchConvToPc(),
                // The refused file: its message stays until a key, then
                // nothing is written and no box opens.
                ShowCommodore(KoalaEntry),
                Type(KeyEnter),
                {step::Call([&] { refusal_kept = CurrentMode() == DisplayMode::Colour256; })},
                Type(' '),
                ShowCommodore(KoalaEntry),
                TypeExtended(KeyDown),
                Type(KeyEnter),
                {KeepScreen(koala)},
                Type(' '),
                {named("SUNSET.BMP")},
                Type(' '),
                {step::Call([&] {
                  // Picture column 80 is drawn doubled at panel columns 160 and 161, and both have
                  // to show the colour the viewer had at column 160 of row 100.
                  koala_loaded =
                      App.PictureName == "SUNSET" &&
                      GetPixel(PanelLeft + 2 * 80, 44 + 100) == koala.pixels[100 * 320 + 160] &&
                      GetPixel(PanelLeft + 2 * 80 + 1, 44 + 100) == koala.pixels[100 * 320 + 160];
                })},
                ShowCommodore(KoalaEntry),
                TypeExtended(KeyDown),
                Type(KeyEnter),
                {KeepScreen(koala_again)},
                Type(' '),
                {named("SUNSET-1.BMP")},
                Type(' '),
                ShowCommodore(FliEntry),
                Type(KeyEnter),
                {KeepScreen(fli)},
                Type(' '),
                {named("DUSK.BMP")},
                Type(' '),
                ShowCommodore(HiresEntry),
                Type(KeyEnter),
                {KeepScreen(hires)},
                Type(' '),
                {named("RINGS.BMP")},
                Type(' ')}));

  EXPECT_TRUE(refusal_kept);
  // Comparing the whole list also checks the order, and that no expected box was missed.
  EXPECT_EQ(boxes,
            (std::vector<std::string>{"SUNSET.BMP", "SUNSET-1.BMP", "DUSK.BMP", "RINGS.BMP"}));
  EXPECT_TRUE(koala_loaded) << "the BMP became the current picture, drawn doubled";
  EXPECT_EQ(App.PictureName, "RINGS");
  for (const char* none : {"BAD.BMP", "BAD-1.BMP"}) EXPECT_FALSE(fs::exists(folder_ / none));

  const struct {
    const char* name;
    // References, not copies: the frames were filled during the run above and must stay alive
    // while this table is used.
    const Framebuffer& frame;
    int width;
  } written[] = {
      {"SUNSET.BMP", koala, 160},
      {"SUNSET-1.BMP", koala_again, 160},
      {"DUSK.BMP", fli, 160},
      {"RINGS.BMP", hires, 320},
  };
  // ImageMagick is an extra witness. Where it is not installed the test still runs with the
  // program's own reader alone.
  const bool image_magick = std::system("command -v convert > /dev/null 2>&1") == 0;
  for (const auto& w : written) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(InViewer(w.frame));
    EXPECT_GT(ColouredPixels(w.frame), 5000u);
    // 1078 is 14 + 40 bytes of headers and 256 table entries of 4 bytes. Both widths divide by 4,
    // so rows need no padding: 1078 + 160 * 200 = 33078.
    EXPECT_EQ(fs::file_size(folder_ / w.name), 1078u + static_cast<size_t>(w.width) * 200u);
    EXPECT_TRUE(BmpHoldsFrame(w.name, w.frame, w.width));
    if (image_magick) {
      EXPECT_TRUE(ImageMagickSeesFrame(w.name, w.frame, w.width));
    }
  }
  // Both come from the same Koala file, so only the name may differ.
  EXPECT_EQ(ReadBytes(folder_ / "SUNSET.BMP"), ReadBytes(folder_ / "SUNSET-1.BMP"));
}

// The picture and the BMP made from it would share a name in the same folder, so the new file has
// to take "-1" and leave the picture untouched.
TEST_F(SaveAndConvToPcRun, ConvToPcOfCurrentIsNamedAfterThePictureAndNeverOverwrites) {
  fs::copy_file(Samples / "SUNSET.BMP", folder_ / "SUNSET.BMP");
  const std::vector<uint8_t> original = ReadBytes(folder_ / "SUNSET.BMP");
  Framebuffer current;
  // The first of the two last spaces leaves the viewer, which is when the BMP is written; the
  // second closes the box that names it.
  RunLoop(Join({Tap(ConvertX, ConvertY),
                OpenFirstPicture(),
                SwitchConvToPc(),
                ShowCommodore(0),
                {KeepScreen(current)},
                Type(' '),
                Type(' ')}));
  EXPECT_EQ(ReadBytes(folder_ / "SUNSET.BMP"), original);
  EXPECT_TRUE(BmpHoldsFrame("SUNSET-1.BMP", current, 160));
  EXPECT_EQ(App.PictureName, "SUNSET-1");
  // Conversion is on: the loaded BMP was converted again.
  EXPECT_EQ(App.ConvertedFormat, FormatMultiColour);
}

TEST_F(SaveAndConvToPcRun, InAReadOnlyFolderBothNameTheFailureAndTheProgramGoesOn) {
  fs::copy_file(Samples / "SUNSET.BMP", folder_ / "SUNSET.BMP");
  // The user without rights still converts into the scratch folder.
  fs::permissions(fs::path(ScratchPath("x")).parent_path(), fs::perms::all);
  // Nobody gets the right to write, but others may still list the folder and open its files, so
  // opening the picture works and only the saving fails.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  // Taken from the C library at run time, so the test does not depend on the wording or language
  // of the message.
  const std::string denied = std::strerror(EACCES);
  bool save_failed = false, conv_failed = false;
  Framebuffer current;
  {
    // Root ignores the permission bits, so the run needs a user without rights. The block ends
    // that before the folder's permissions are put back.
    test_user::OrdinaryUser user;
    ASSERT_TRUE(user.ok());
    RunLoop(Join({Tap(ConvertX, ConvertY),
                  OpenFirstPicture(),
                  SaveThroughTheMenu(),
                  {step::Call([&] {
                    save_failed = BoxLine(0, "Cannot write SUNSET.KOA") && BoxLine(1, denied);
                  })},
                  Type(' '),
                  SwitchConvToPc(),
                  ShowCommodore(0),
                  {KeepScreen(current)},
                  Type(' '),
                  {step::Call([&] {
                    conv_failed = BoxLine(0, "Cannot write SUNSET-1.BMP") && BoxLine(1, denied);
                  })},
                  Type(' ')}));
  }
  // The fixture has to be able to delete the folder's contents afterwards.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_TRUE(save_failed);
  EXPECT_TRUE(conv_failed);
  EXPECT_TRUE(InViewer(current)) << "the conversion is still there to show";
  EXPECT_EQ(App.PictureName, "SUNSET") << "nothing was loaded";
  // Only the picture itself: neither failed command left a partly written file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace mirvolt
