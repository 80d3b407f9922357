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
#include "message_box_test_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "ui/events.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

TEST(SpecialFile, AFifoSwappedInAfterListingIsRefusedWithItsReasonAndTheProgramGoesOn) {
  const fs::path folder = test_support::MakeTempFolder("mirvolt-fifo");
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
    heading = box_test::BoxLine(0, "Cannot load PIPE.BMP");
    reason = box_test::BoxLine(1, "not a regular file");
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
