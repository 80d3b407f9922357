// Where the stored pictures are read from, and what their frame shows and
// leaves alone.
#include "app/stored_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "stored_picture_support.h"
#include "support/temp_folder.h"
#include "ui/events.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using picture_test::PixelsNotShown;
using picture_test::PlainArt;
using picture_test::RecordOf;
using picture_test::StoredArt;
using picture_test::WriteBytes;

// The top left corner of the frame. The picture itself starts at (X + 2, Y + 2), inside the
// two-pixel edge.
constexpr int X = 550, Y = 378;

// Something that is not a program, to stand in for one.
const std::string ProgramBytes(6000, '\x7F');

class StoredPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-stored");
    bin_ = root_ / "bin";
    here_ = root_ / "here";
    fs::create_directories(bin_);
    fs::create_directories(here_);
    home_ = fs::current_path();
    // The current folder is one of the places searched for fallback files, so each test gets an
    // empty one. It belongs to the whole process, which is why the old one is kept in `home_`.
    fs::current_path(here_);
    program_ = bin_ / "program";
    // Only the path is set here. The file does not exist until a test writes it, and one case
    // relies on its absence.
    StoredPictureProgramFile = program_.string();
    SetBackend(&backend_);
    ResetDevices();
    ResetApplicationState();
    ResetEventState();
    InitGraph(DisplayMode::Colour16);
    ui_test::Scribble();
    // The reference for `Changed`. Tests that scribble again before drawing still compare with
    // this copy, so they need Scribble to give the same pattern every time.
    before_ = Screen().pixels;
  }
  void TearDown() override {
    StoredPictureProgramFile = RunningProgramFile;
    // The backend is a member of the fixture and is destroyed with it, so the global pointer must
    // be cleared first.
    SetBackend(nullptr);
    // The process has to leave the temporary folder before that folder is deleted.
    fs::current_path(home_);
    fs::remove_all(root_);
  }

  // A program file with both records of `one` and `two` at its end.
  void ProgramWith(const ArtPicture& one, const ArtPicture& two) {
    // The order matters: picture 1's record comes first and picture 2's ends the file.
    WriteBytes(program_, ProgramBytes + RecordOf(one) + RecordOf(two));
  }

  // Pixels of (x1, y1)-(x2, y2) that differ from the screen before the test.
  int Changed(int x1, int y1, int x2, int y2) const {
    int changed = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        changed += Screen().pixels[static_cast<size_t>(y * 640 + x)] !=
                   before_[static_cast<size_t>(y * 640 + x)];
    return changed;
  }

  HeadlessBackend backend_;
  fs::path root_, bin_, here_, home_, program_;
  std::vector<uint8_t> before_;
};

TEST_F(StoredPictureTest, DrawsThePictureInASunkenFrameAndLeavesTheRestInsideAlone) {
  ProgramWith(StoredArt(1), StoredArt(2));
  ShowStoredPicture(X, Y, 12, 1);
  // The picture is 71 columns wide and fills X + 2 to X + 72. That leaves column X + 73 free
  // before the frame's right edge at X + 74.
  EXPECT_EQ(PixelsNotShown(StoredArt(1), X + 2, Y + 2), 0);
  // Black top and left edges two pixels thick, light grey bottom and right.
  for (const auto& [x, y, colour] : {std::tuple{X, Y + 30, 0},
                                     {X + 1, Y + 30, 0},
                                     {X + 30, Y, 0},
                                     {X + 30, Y + 1, 0},
                                     {X + 74, Y + 30, 15},
                                     {X + 30, Y + 71, 15},
                                     {X + 74, Y + 71, 15}})
    EXPECT_EQ(GetPixel(x, y), colour) << x << ", " << y;
  // Column x + 73 and, under picture 1, row y + 70 keep what was there, as
  // does everything outside the frame.
  EXPECT_EQ(Changed(X + 73, Y + 2, X + 73, Y + 70), 0);
  EXPECT_EQ(Changed(X + 2, Y + 70, X + 73, Y + 70), 0);
  // The four strips above, below, left and right of the frame, 75 by 72 pixels, together cover the
  // rest of the screen.
  EXPECT_EQ(Changed(0, 0, 639, Y - 1) + Changed(0, Y + 72, 639, 479) +
                Changed(0, Y, X - 1, Y + 71) + Changed(X + 75, Y, 639, Y + 71),
            0);

  // The first call left this area alone, so `before_` still holds for it. Picture 2 is one of 69
  // rows, 133 to 201, and column 203 is again the free one, 130 + 73.
  ShowStoredPicture(130, 131, 4, 2);
  EXPECT_EQ(PixelsNotShown(StoredArt(2), 132, 133), 0);
  EXPECT_EQ(Changed(203, 133, 203, 201), 0);
}

TEST_F(StoredPictureTest, TakesTheProgramFileThenTheFallbackBesideItThenTheOneHere) {
  // Every source gets its own pair of colours, so the colour on the screen tells which file was
  // read.
  const auto program_records = [&] { ProgramWith(PlainArt(1, 2), PlainArt(2, 3)); };
  const auto no_records = [&] { WriteBytes(program_, ProgramBytes); };
  const auto beside = [&] {
    WriteBytes(bin_ / "LOGO.map", RecordOf(PlainArt(1, 5)));
    WriteBytes(bin_ / "KV.map", RecordOf(PlainArt(2, 6)));
  };
  const auto here = [&] {
    // Names are matched without regard to case.
    WriteBytes(here_ / "logo.MAP", RecordOf(PlainArt(1, 7)));
    WriteBytes(here_ / "kv.map", RecordOf(PlainArt(2, 8)));
  };
  const auto nothing = [] {};
  const struct {
    const char* what;
    std::function<void()> program, beside, here;
    int colour_1, colour_2;  // -1: the frame stays empty
  } cases[] = {
      {"records at the end", program_records, beside, here, 2, 3},
      {"no records", no_records, beside, here, 5, 6},
      {"no program file", nothing, beside, here, 5, 6},
      {"no records, fallback here only", no_records, nothing, here, 7, 8},
      {"nowhere", no_records, nothing, nothing, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files from the case before would still be found, so both folders are emptied before the case
    // writes its own.
    for (const fs::path& folder : {bin_, here_})
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    c.program();
    c.beside();
    c.here();
    for (int picture = 1; picture <= 2; ++picture) {
      // Scribbling before each picture keeps the one drawn before it from passing for the new one.
      ui_test::Scribble();
      ShowStoredPicture(X, Y, 12, static_cast<uint8_t>(picture));
      const int colour = picture == 1 ? c.colour_1 : c.colour_2;
      if (colour < 0) {
        // The inside must be untouched when no source is found, including the free column and the
        // last row.
        EXPECT_EQ(Changed(X + 2, Y + 2, X + 73, Y + 70), 0) << picture;
        EXPECT_EQ(GetPixel(X, Y), 0) << "the frame is drawn";
      } else {
        EXPECT_EQ(PixelsNotShown(PlainArt(picture, static_cast<uint8_t>(colour)), X + 2, Y + 2), 0)
            << picture;
      }
    }
  }
}

TEST_F(StoredPictureTest, ARecordCutShortOrOfAnotherSizeCountsAsMissing) {
  const std::string logo = RecordOf(PlainArt(1, 5));
  const std::string kv = RecordOf(PlainArt(2, 6));
  // This file stays in place through all the cases. Its colour is used nowhere else, so picture 1
  // can never pass by showing it.
  WriteBytes(bin_ / "KV.map", RecordOf(PlainArt(2, 13)));
  // The marker counts only in the program file. A fallback with its first four bytes replaced
  // still draws colour 5, while a program record with its first three replaced is passed over, so
  // the fallback's 5 appears and not the record's 2.
  const struct {
    const char* what;
    std::string program;
    std::string fallback;  // LOGO.map beside the program
    int colour;            // -1: the frame stays empty
  } cases[] = {
      {"a program file shorter than the records", "xx", "", -1},
      {"an empty program file", "", "", -1},
      {"the records of other sizes", ProgramBytes + kv + logo, "", -1},
      {"picture 2's record cut short", ProgramBytes + logo + kv.substr(0, 2000), "", -1},
      {"a fallback of picture 2's size", ProgramBytes, kv, -1},
      {"a fallback cut short", ProgramBytes, logo.substr(0, logo.size() - 1), -1},
      {"a fallback with more after it", ProgramBytes, logo + "more", 5},
      {"a fallback without its marker", ProgramBytes, "\x0C..." + logo.substr(4), 5},
      {"a record without its marker at the end of the program",
       ProgramBytes + "\x0C.." + RecordOf(PlainArt(1, 2)).substr(3) + kv, logo, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(program_, c.program);
    fs::remove(bin_ / "LOGO.map");
    // An empty string means that there is no LOGO.map at all, not that the file is empty.
    if (!c.fallback.empty()) WriteBytes(bin_ / "LOGO.map", c.fallback);
    ui_test::Scribble();
    ShowStoredPicture(X, Y, 12, 1);
    if (c.colour < 0)
      EXPECT_EQ(Changed(X + 2, Y + 2, X + 73, Y + 70), 0);
    else
      EXPECT_EQ(PixelsNotShown(PlainArt(1, static_cast<uint8_t>(c.colour)), X + 2, Y + 2), 0);
  }
  // No prefix of a fallback file draws anything.
  WriteBytes(program_, ProgramBytes);
  // One scribble is enough for the whole loop, because no pass may change the inside.
  ui_test::Scribble();
  // Lengths go from 0 upwards in steps of 7 and stop short of the whole record, which would be
  // drawn.
  for (size_t length = 0; length < logo.size(); length += 7) {
    WriteBytes(bin_ / "LOGO.map", logo.substr(0, length));
    ShowStoredPicture(X, Y, 12, 1);
    EXPECT_EQ(Changed(X + 2, Y + 2, X + 73, Y + 70), 0) << length;
  }
  // A folder where a file should be is nothing to read either.
  fs::remove(bin_ / "LOGO.map");
  // The name now exists but belongs to a folder, so a check for existence alone would not be
  // enough to read it.
  fs::create_directory(bin_ / "LOGO.map");
  ui_test::Scribble();
  ShowStoredPicture(X, Y, 12, 1);
  EXPECT_EQ(Changed(X + 2, Y + 2, X + 73, Y + 70), 0);
}

TEST_F(StoredPictureTest, AClickOnTheCornerSwitchesPicturesAndTheLastRowOfTwoStays) {
  ProgramWith(StoredArt(1), StoredArt(2));
  // The corner must be drawn before the clicks, which are handed straight to the controls without
  // an event loop.
  DrawLogoCorner(1);
  const auto click = [] {
    Event = EventState{KeyClick, 1, 580, 410};
    OfferEventToControls();
  };
  click();
  EXPECT_EQ(App.LogoPicture, 2);
  EXPECT_EQ(PixelsNotShown(StoredArt(2), X + 2, Y + 2), 0);
  click();
  EXPECT_EQ(App.LogoPicture, 1);
  EXPECT_EQ(PixelsNotShown(StoredArt(1), X + 2, Y + 2), 0);
  // Row y + 70 is picture 2's last row still.
  for (int x = 0; x < 71; ++x) EXPECT_EQ(GetPixel(X + 2 + x, Y + 70), StoredArt(2).At(x, 68)) << x;
  EXPECT_EQ(Changed(X + 73, Y + 2, X + 73, Y + 70), 0);
  // A click just outside the region changes nothing.
  Event = EventState{KeyClick, 1, X, 410};
  OfferEventToControls();
  // X is the frame's own left edge, so a click on the edge does not count as one on the picture.
  EXPECT_EQ(App.LogoPicture, 1);
}

}  // namespace
}  // namespace mirvolt
