// The Commodore sample pictures in samples/ are what the program's own
// conversion and Save code make from the sample BMPs there: the tool that
// made them makes them again, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commodore/viewer_loaders.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;

TEST(CommodoreSamples, TheToolMakesTheCommittedSamplesAgain) {
  const fs::path folder = test_support::MakeTempFolder("mirvolt-samples");
  const fs::path samples = fs::path(MIRVOLT_SOURCE_DIR) / "samples";
  for (const char* bmp : {"SUNSET.BMP", "RINGS.BMP", "TILES.BMP"})
    fs::copy_file(samples / bmp, folder / bmp);

  const std::string command = "'" MIRVOLT_SAMPLES_EXE "' '" + folder.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const struct {
    const char* name;
    size_t size;
    uint8_t load_low, load_high;
    ViewerKind kind;
  } files[] = {
      {"SUNSET.KOA", 10003, 0x00, 0x60, ViewerKind::Koala},
      {"SUNSET.FLI", 17409, 0x00, 0x3C, ViewerKind::Fli},
      {"RINGS.HIR", 8002, 0x00, 0x20, ViewerKind::Hires},
      {"TILES.PIC", 10018, 0x00, 0x20, ViewerKind::ArtStudio},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> made = ReadBytes(folder / f.name);
    ASSERT_EQ(made.size(), f.size);
    EXPECT_EQ(made[0], f.load_low);
    EXPECT_EQ(made[1], f.load_high);
    // The viewer's entry for the kind takes it, from behind the load address.
    EXPECT_EQ(ProbeViewerFile(f.kind, made), (ViewerProbe{true, 2, false}));
    EXPECT_TRUE(made == ReadBytes(samples / f.name))
        << "samples/" << f.name << " is not what the program makes now: run `make samples`";
  }
  // The Art Studio sample's border differs from its background.
  const std::vector<uint8_t> pic = ReadBytes(samples / "TILES.PIC");
  EXPECT_NE(pic[2 + 9000], pic[2 + 9001]);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace mirvolt
