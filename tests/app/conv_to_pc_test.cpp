// "Conv. to PC" on a viewer frame drawn by the test: the BMP written, its
// name, the box and the load of the picture as the current one.
#include "app/conv_to_pc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "app/message_box.h"
#include "commodore/bmp_writer.h"
#include "message_box_test_support.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "support/file_bytes.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;

// The colour of multicolour pixel (m, y) of the test's frame: Commodore
// colours only, so that the panel shows them unchanged in "Color".
int FrameColour(int m, int y) { return (m / 4 + y / 8) % 16; }

class ConvToPcTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    ResetConverters();
    ResetBmpReader();
    ResetConvToPc();
    Restart({});
  }
  void TearDown() override {
    ResetConvToPc();
    UiRunTest::TearDown();
  }
  void Restart(std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::SettleMs));
    UiRunTest::Restart(std::move(script));
  }

  // A viewer visit of a multicolour picture named `name`.
  static void ShowInViewer(uint16_t choice, const std::string& name) {
    App.ViewerFileName = name;
    InitGraph(DisplayMode::Colour256);
    SetCommodorePalette();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) PutPixel(x, y, FrameColour(x / 2, y));
    KeepViewerPicture(choice);
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    ReadDisplayPalette();
    // The main screen as at start-up, with no picture to load yet.
    const std::string picture = App.PictureName;
    App.PictureName = NoName;
    App.DrawnMode = App.DrawnFormat = 0;
    DrawMainScreen();
    App.PictureName = picture;
    ShowMouse();
  }

  // Writes the kept picture; true when the box named `name`.
  bool WriteAndSee(const std::string& name) {
    bool named = false;
    Restart({step::Call([&] { named = box_test::BoxLine(1, name); }), step::Key(' ')});
    WriteKeptPicture();
    EXPECT_TRUE(backend_->ScriptDone());
    return named;
  }
};

TEST_F(ConvToPcTest, TheShownPictureIsWrittenNamedAndLoadedAsTheCurrentPicture) {
  ShowInViewer(ChoiceKoala, "PIC");
  ASSERT_TRUE(ViewerPictureKept());
  EXPECT_TRUE(WriteAndSee("PIC.BMP"));
  EXPECT_FALSE(ViewerPictureKept());
  ASSERT_TRUE(fs::exists(folder_ / "PIC.BMP"));
  EXPECT_EQ(fs::file_size(folder_ / "PIC.BMP"), 1078u + 160u * 200u);
  EXPECT_EQ(App.PictureName, "PIC");
  // The panel doubles the 160 pixels of each row, as the viewer did.
  for (int y = 0; y < 200; y += 7)
    for (int m = 0; m < 160; m += 3) {
      ASSERT_EQ(GetPixel(PanelLeft + 2 * m, PanelBottom - 199 + y), FrameColour(m, y))
          << m << "," << y;
      ASSERT_EQ(GetPixel(PanelLeft + 2 * m + 1, PanelBottom - 199 + y), FrameColour(m, y));
    }

  // The same picture shown again is a new file; the first stays.
  const std::vector<uint8_t> first = ReadBytes(folder_ / "PIC.BMP");
  ShowInViewer(ChoiceKoala, "PIC");
  EXPECT_TRUE(WriteAndSee("PIC-1.BMP"));
  EXPECT_EQ(App.PictureName, "PIC-1");
  EXPECT_EQ(ReadBytes(folder_ / "PIC-1.BMP"), first);
  EXPECT_EQ(ReadBytes(folder_ / "PIC.BMP"), first);
}

TEST_F(ConvToPcTest, CurrentIsNamedAfterThePictureAndHiresKeepsEveryPixel) {
  App.PictureName = "SUNSET";
  App.ConvertedMode = ModeBlackWhite;
  std::ofstream(folder_ / "sunset.bmp") << "the user's own picture";
  ShowInViewer(ChoiceCurrent, "IGNORED");
  EXPECT_TRUE(WriteAndSee("SUNSET-1.BMP"));
  EXPECT_EQ(fs::file_size(folder_ / "SUNSET-1.BMP"), 1078u + 320u * 200u);
  EXPECT_EQ(ReadBytes(folder_ / "sunset.bmp").size(), 22u);
}

TEST_F(ConvToPcTest, NothingIsKeptOffTheViewersScreen) {
  InitGraph(DisplayMode::Colour16);
  KeepViewerPicture(ChoiceKoala);
  EXPECT_FALSE(ViewerPictureKept());
  WriteKeptPicture();
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace mirvolt
