// The stored pictures in whole runs of the headless program, started from
// a folder of its own, as a user would start it: from the program's own
// file, from the fallback files, or not at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "../ui/ui_test_support.h"
#include "app/picture_record.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "stored_picture_support.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using picture_test::PlainArt;
using picture_test::ReadBytes;
using picture_test::RecordOf;
using picture_test::StoredArt;
using picture_test::WriteBytes;

using Rgb = std::array<uint8_t, 3>;

// A screenshot as the headless runner saves it: stored deflate blocks, no
// row filters. Empty when the file is not one.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const auto at = static_cast<size_t>((y * width + x) * 3);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

Shot ReadShot(const fs::path& path) {
  const std::string png = ReadBytes(path);
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(png[at]); };
  const auto big = [&](size_t at) {
    return static_cast<uint32_t>(byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 |
                                 byte(at + 3));
  };
  Shot shot;
  std::string zlib;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = big(at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      shot.width = static_cast<int>(big(at + 8));
      shot.height = static_cast<int>(big(at + 12));
    }
    if (type == "IDAT") zlib += png.substr(at + 8, length);
    at += 12 + length;
  }
  std::string raw;
  for (size_t at = 2; at + 5 <= zlib.size();) {
    const bool last = zlib[at] & 1;
    const size_t length = static_cast<uint8_t>(zlib[at + 1]) | static_cast<uint8_t>(zlib[at + 2])
                                                                   << 8;
    raw += zlib.substr(at + 5, length);
    at += 5 + length;
    if (last) break;
  }
  const auto row = static_cast<size_t>(shot.width * 3 + 1);
  if (shot.width == 0 || raw.size() != row * static_cast<size_t>(shot.height)) return {};
  for (int y = 0; y < shot.height; ++y)
    shot.rgb.insert(shot.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(row * y + 1),
                    raw.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)));
  return shot;
}

// The colour the main screen shows for each colour number.
std::array<Rgb, 16> ShownColours() {
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  std::array<Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i)
    colours[static_cast<size_t>(i)] = ShownColour(Screen(), static_cast<uint8_t>(i));
  return colours;
}

constexpr int X = 550, Y = 378;

// Pixels of the picture's area inside the frame that do not show `art`.
int PixelsNotShown(const Shot& shot, const ArtPicture& art) {
  const auto colours = ShownColours();
  int wrong = 0;
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x)
      wrong += shot.At(X + 2 + x, Y + 2 + y) != colours[art.At(x, y)];
  return wrong;
}

class StoredPictureRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-pictures-run");
    bin_ = root_ / "bin";
    work_ = root_ / "pictures";
    fs::create_directories(bin_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `program` in the pictures folder: shots of the main screen, after
  // a click on the corner and after a second one.
  std::vector<Shot> Run(const fs::path& program) {
    std::string script = "wait " + std::to_string(ui_test::StartupMs) + "\n";
    for (int i = 0; i < 3; ++i) {
      if (i > 0) script += "click 580 410\nwait 50\n";
      script += "shot " + (root_ / ("shot" + std::to_string(i) + ".png")).string() + "\n";
    }
    script += "key alt-q\n";
    WriteBytes(root_ / "script.txt", script);
    const std::string command = "cd '" + work_.string() + "' && '" + program.string() + "' '" +
                                (root_ / "script.txt").string() + "' > /dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<Shot> shots;
    for (int i = 0; i < 3; ++i)
      shots.push_back(ReadShot(root_ / ("shot" + std::to_string(i) + ".png")));
    return shots;
  }

  // A copy of the headless program without the records at its end.
  fs::path CopyWithoutRecords() {
    const std::string program = ReadBytes(MIRVOLT_SCRIPT_EXE);
    const std::string records = ReadBytes(picture_test::BuildFolder() / "LOGO.map") +
                                ReadBytes(picture_test::BuildFolder() / "KV.map");
    EXPECT_TRUE(program.ends_with(records));
    const fs::path copy = bin_ / "mirvolt_copy";
    WriteBytes(copy, program.substr(0, program.size() - records.size()));
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
  }

  fs::path root_, bin_, work_;
};

TEST_F(StoredPictureRun, FromAnotherFolderTheCornerShowsPictureOneAndAClickSwitches) {
  // A copy under another name, with no fallback file beside it or in the
  // current folder: the pictures can only come from its own file.
  const fs::path copy = bin_ / "another name";
  fs::copy_file(MIRVOLT_SCRIPT_EXE, copy);
  const auto shots = Run(copy);
  ASSERT_EQ(shots[0].width, 640);
  const auto colours = ShownColours();
  // The grey sunken frame: black top and left, light grey bottom and right.
  EXPECT_EQ(shots[0].At(X, Y + 30), colours[0]);
  EXPECT_EQ(shots[0].At(X + 30, Y + 1), colours[0]);
  EXPECT_EQ(shots[0].At(X + 74, Y + 30), colours[15]);
  EXPECT_EQ(shots[0].At(X + 30, Y + 71), colours[15]);
  EXPECT_EQ(PixelsNotShown(shots[0], StoredArt(1)), 0);
  // Under picture 1 and right of it the main screen's grey shows through.
  EXPECT_EQ(shots[0].At(X + 30, Y + 70), colours[12]);
  EXPECT_EQ(shots[0].At(X + 73, Y + 30), colours[12]);
  EXPECT_EQ(PixelsNotShown(shots[1], StoredArt(2)), 0);
  EXPECT_EQ(PixelsNotShown(shots[2], StoredArt(1)), 0);
  // Picture 2's last row stays under picture 1.
  const auto two = StoredArt(2);
  for (int x = 0; x < 71; ++x)
    EXPECT_EQ(shots[2].At(X + 2 + x, Y + 70), colours[two.At(x, 68)]) << x;
}

TEST_F(StoredPictureRun, AProgramWithoutTheRecordsTakesTheFallbackFilesOrShowsAnEmptyFrame) {
  const fs::path copy = CopyWithoutRecords();
  const auto colours = ShownColours();
  const struct {
    const char* what;
    fs::path folder;  // where the fallback files lie; empty: nowhere
  } cases[] = {{"beside the program", bin_}, {"in the current folder", work_}, {"nowhere", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {bin_, work_}) {
      fs::remove(folder / "LOGO.map");
      fs::remove(folder / "KV.map");
    }
    if (!c.folder.empty()) {
      WriteBytes(c.folder / "LOGO.map", RecordOf(PlainArt(1, 5)));
      WriteBytes(c.folder / "KV.map", RecordOf(PlainArt(2, 7)));
    }
    const auto shots = Run(copy);
    ASSERT_EQ(shots[0].width, 640);
    EXPECT_EQ(shots[0].At(X, Y + 30), colours[0]) << "the frame is drawn";
    if (c.folder.empty()) {
      for (const auto& shot : shots) EXPECT_EQ(PixelsNotShown(shot, PlainArt(2, 12)), 0);
    } else {
      EXPECT_EQ(PixelsNotShown(shots[0], PlainArt(1, 5)), 0);
      EXPECT_EQ(PixelsNotShown(shots[1], PlainArt(2, 7)), 0);
    }
  }
}

}  // namespace
}  // namespace mirvolt
