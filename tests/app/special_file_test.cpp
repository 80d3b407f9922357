// A picture that the file selector listed and that something replaced by a
// FIFO before it was opened: the program must not wait for a writer, must
// name the reason in its box, and must go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "../ui/ui_test_support.h"
#include "app/message_box.h"
#include "app/program.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "ui/events.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// True when every set pixel of `text` in the built-in font, centred in the
// message box at row y, has the box's text colour.
bool BoxLineShows(int y, const std::string& text) {
  const int x = (MessageBoxLeft + MessageBoxRight) / 2 - 4 * static_cast<int>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[static_cast<size_t>(row)] & (0x80 >> column)) &&
            GetPixel(x + 8 * static_cast<int>(i) + column, y + row) != MessageTextColour)
          return false;
  }
  return true;
}

TEST(SpecialFile, AFifoSwappedInAfterListingIsRefusedWithItsReasonAndTheProgramGoesOn) {
  char pattern[] = "/tmp/mirvolt-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path picture = folder / "PIPE.BMP";
  std::ofstream(picture) << "BM listed as a picture";

  bool swapped = false, heading = false, reason = false, box_gone = false;
  HeadlessBackend backend;
  backend.Append(step::Pause(ui_test::StartupMs));
  // FILE PC, Open: the selector lists PIPE.
  backend.Append(ui_test::Type('m'));
  backend.Append(ui_test::Type(KeyEnter));
  backend.Append(step::Call([&] {
    fs::remove(picture);
    swapped = ::mkfifo(picture.c_str(), 0600) == 0;
  }));
  backend.Append(ui_test::Type(KeyEnter));
  backend.Append(step::Call([&] {
    heading = BoxLineShows(MessageFirstLineY, "Cannot load PIPE.BMP");
    reason = BoxLineShows(MessageFirstLineY + MessageLineSpacing, "not a regular file");
  }));
  backend.Append(ui_test::Type(KeyEscape));
  backend.Append(
      step::Call([&] { box_gone = GetPixel(MessageBoxLeft + 10, 60) != MessageBoxColour; }));
  backend.Append(ui_test::TypeExtended(KeyAltQ));

  const fs::path here = fs::current_path();
  fs::current_path(folder);
  std::ostringstream out, err;
  auto run = std::async(std::launch::async, [&] {
    ProgramConsole console{out, err, {"$ mirvolt"}};
    return RunProgram(backend, console);
  });
  if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the program waits in the FIFO";
    // A writer lets a waiting open go on, so the run can end.
    ::close(::open(picture.c_str(), O_WRONLY | O_NONBLOCK));
  }
  const int exit_code = run.get();
  fs::current_path(here);
  fs::remove_all(folder);

  EXPECT_TRUE(swapped);
  EXPECT_TRUE(heading);
  EXPECT_TRUE(reason);
  EXPECT_TRUE(box_gone);
  EXPECT_EQ(exit_code, 0) << err.str();
  EXPECT_EQ(out.str(), "MIRVOLT finished ...\n");
}

}  // namespace
}  // namespace mirvolt
