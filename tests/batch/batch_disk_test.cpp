// mirvolt-convert --prg and --d64 run as a user runs them: each viewer is
// the viewer of the file the same run writes without --prg, and a disk holds
// the slideshow and every viewer that fits, read back by the D64 reader and
// by cbmconvert, with the pictures that do not fit named.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "commodore/d64.h"
#include "commodore/viewer_prg.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;

const fs::path Source = MIRVOLT_SOURCE_DIR;

// Wraps the text in single quotes, inside which a POSIX shell expands nothing. A quote in the text
// has to close the string, add an escaped quote and open it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Each test works under its own root_, made in SetUp and deleted in TearDown. The converter's
// temporary files, its captured output and the folders from Folder() all lie below it, so nothing
// is carried from one test to the next.
class BatchDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-disk");
    fs::create_directories(root_ / "tmp");
  }
  void TearDown() override { test_support::RemoveTempFolder(root_); }

  struct Run {
    int status = -1;
    std::string out, err;
  };
  // mirvolt-convert in `folder`, with TMPDIR the test's own.
  Run Convert(const std::vector<std::string>& args, const fs::path& folder) {
    // The cd happens in the child shell, so relative arguments resolve in `folder` while the test
    // process keeps its own working directory. The TMPDIR assignment holds for the converter
    // command alone.
    std::string command = "cd " + Quoted(folder.string()) + " && TMPDIR=" +
                          Quoted((root_ / "tmp").string()) + " " + Quoted(MIRVOLT_CONVERT_EXE);
    for (const auto& arg : args) command += " " + Quoted(arg);
    // Both files are overwritten by the next call. Run therefore holds their text, not their
    // paths, and an earlier result stays valid after a later Convert.
    command += " > " + Quoted((root_ / "out").string()) + " 2> " + Quoted((root_ / "err").string());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // after a normal exit. Otherwise status is -1, which matches none of the codes the tests
    // expect.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(root_ / "out"),
            ReadText(root_ / "err")};
  }

  // create_directories accepts a folder that is already there, so a test may ask for the same name
  // again, also after deleting it.
  fs::path Folder(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

  fs::path root_;
};

TEST_F(BatchDiskTest, PrgWritesTheViewerOfWhatTheRunWritesWithoutIt) {
  const fs::path pictures = Folder("pictures");
  fs::copy_file(Source / "samples/SUNSET.BMP", pictures / "SUNSET.BMP");
  // Each row ties a -f value to the file name the plain run gives its result and to the viewer
  // kind that shows that format.
  const struct {
    const char* format;
    const char* picture;
    ViewerKind kind;
  } settings[] = {{"koala", "SUNSET.KOA", ViewerKind::Koala}, {"fli", "SUNSET.FLI", ViewerKind::Fli}};
  for (const auto& s : settings) {
    SCOPED_TRACE(s.format);
    // Both rounds write prg/SUNSET.PRG, so a file left by the koala round could otherwise be taken
    // for the fli result.
    fs::remove_all(root_ / "plain");
    fs::remove_all(root_ / "prg");
    ASSERT_EQ(Convert({"-f", s.format, "-o", Folder("plain").string(), "SUNSET.BMP"}, pictures).status, 0);
    const Run run = Convert({"--prg", "-f", s.format, "-o", Folder("prg").string(), "SUNSET.BMP"}, pictures);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, (root_ / "prg/SUNSET.PRG").string() + "\n");
    // The expected viewer is built here from the plain run's picture, so the comparison fails if
    // --prg changes the conversion as well as if it wraps the picture wrongly.
    const PrgResult viewer = MakeViewerPrg(s.kind, ReadBytes(root_ / "plain" / s.picture));
    ASSERT_TRUE(viewer.ok()) << viewer.error;
    EXPECT_EQ(ReadBytes(root_ / "prg/SUNSET.PRG"), viewer.bytes);
  }

  // Commodore pictures become viewers of themselves; a file of a size no
  // viewer takes is named with the reason, and the others are made.
  const fs::path commodore = Folder("commodore");
  fs::copy_file(Source / "samples/TILES.PIC", commodore / "TILES.PIC");
  fs::copy_file(Source / "samples/RINGS.HIR", commodore / "RINGS.HIR");
  // The temporary stream closes at the end of this statement, so the 13 bytes are in the file
  // before the converter starts.
  std::ofstream(commodore / "SHORT.KOA") << "not a picture";
  // The bad file stands between two good ones: RINGS.PRG can appear only if the run goes on after
  // the failure.
  const Run run = Convert({"--prg", "TILES.PIC", "SHORT.KOA", "RINGS.HIR"}, commodore);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "TILES.PRG\nRINGS.PRG\n");
  EXPECT_NE(run.err.find("mirvolt-convert: SHORT.KOA: Cannot make SHORT.PRG: "), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(commodore / "SHORT.PRG"));
  EXPECT_EQ(ReadBytes(commodore / "TILES.PRG"),
            MakeViewerPrg(ViewerKind::ArtStudio, ReadBytes(commodore / "TILES.PIC")).bytes);
  EXPECT_EQ(ReadBytes(commodore / "RINGS.PRG"),
            MakeViewerPrg(ViewerKind::Hires, ReadBytes(commodore / "RINGS.HIR")).bytes);
}

TEST_F(BatchDiskTest, SixtyFourPicturesFillTheDiskBehindTheSlideshowAndTheRestAreNamed) {
  const fs::path pictures = Folder("pictures");
  std::vector<std::string> names;
  // Counting from 100 gives P100 to P163, all of one length, so substr(0, 4) yields the stem
  // everywhere below.
  for (int i = 0; i < 64; ++i) {
    names.push_back("P" + std::to_string(100 + i) + ".BMP");
    fs::copy_file(Source / (i % 2 ? "samples/RINGS.BMP" : "samples/SUNSET.BMP"), pictures / names.back());
  }
  std::vector<std::string> args = {"--prg", "--d64", "PICS.D64"};
  args.insert(args.end(), names.begin(), names.end());
  const Run run = Convert(args, pictures);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "PICS.D64\n");

  // The viewers as --prg alone writes them, for the bytes on the disk.
  std::vector<std::string> prg_args = {"--prg", "-q", "-o", Folder("prgs").string()};
  prg_args.insert(prg_args.end(), names.begin(), names.end());
  ASSERT_EQ(Convert(prg_args, pictures).status, 0);

  const std::vector<uint8_t> image = ReadBytes(pictures / "PICS.D64");
  const D64Listing disk = ReadD64(image);
  ASSERT_TRUE(disk.ok()) << disk.error;
  EXPECT_EQ(disk.disk_name, "PICS");
  // All 64 viewers plus the slideshow would be 65 files, so the upper bound proves that at least
  // one picture was left off. It also keeps names[shown.size()] below in range, as shown then has
  // at most 63 entries.
  ASSERT_GT(disk.files.size(), 3u);
  ASSERT_LT(disk.files.size(), 65u);
  EXPECT_EQ(disk.files[0].name, "SLIDESHOW");
  std::vector<std::string> shown;
  int used = 0;
  // Entry 0 is the slideshow, so entry i belongs to names[i - 1]: files[1] is P100. The viewers on
  // the disk must be an unbroken run from the start of the argument list.
  for (size_t i = 1; i < disk.files.size(); ++i) {
    const std::string stem = names[i - 1].substr(0, 4);
    EXPECT_EQ(disk.files[i].name, stem);
    EXPECT_EQ(disk.files[i].bytes, ReadBytes(root_ / "prgs" / (stem + ".PRG"))) << stem;
    shown.push_back(stem);
  }
  for (const auto& file : disk.files) {
    EXPECT_EQ(file.blocks, D64BlocksFor(file.bytes.size())) << file.name;
    used += file.blocks;
  }
  // `used` includes the slideshow's own blocks; together with the free ones they must make up the
  // 664 of an empty disk.
  EXPECT_EQ(disk.free_blocks, 664 - used);
  // The slideshow must be built from the stems that did fit, in disk order, not from all 64
  // arguments.
  EXPECT_EQ(disk.files[0].bytes, MakeSlideshowPrg(shown, 0).bytes);
  // The next viewer did not fit in the blocks left.
  const size_t next_size = ReadBytes(root_ / "prgs" / (names[shown.size()].substr(0, 4) + ".PRG")).size();
  EXPECT_GT(D64BlocksFor(next_size), disk.free_blocks);

  // Every picture left off is named, in order, and no other.
  std::string expected_err;
  // Each expected message stops before the count of free blocks, which is left out of the
  // comparison.
  for (size_t i = shown.size(); i < names.size(); ++i)
    expected_err += "mirvolt-convert: " + names[i] + ": " + names[i].substr(0, 4) +
                    " does not fit on the disk: it needs " +
                    std::to_string(D64BlocksFor(
                        ReadBytes(root_ / "prgs" / (names[i].substr(0, 4) + ".PRG")).size())) +
                    " blocks, the disk has ";
  std::string err_prefixes;
  // Cuts each message from its program prefix through " the disk has ", which is 14 characters
  // long, and resumes the search from there. A message of another kind either trips the assertion
  // or makes the joined text differ.
  for (size_t at = 0; (at = run.err.find("mirvolt-convert: ", at)) != std::string::npos;) {
    const size_t end = run.err.find(" the disk has ", at);
    ASSERT_NE(end, std::string::npos) << run.err;
    err_prefixes += run.err.substr(at, end + 14 - at);
    at = end;
  }
  EXPECT_EQ(err_prefixes, expected_err);

  // cbmconvert reads the same files back.
  if (std::system("command -v cbmconvert > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "cbmconvert is not installed (scripts/install-deps.sh installs it)";
  const fs::path extracted = Folder("extracted");
  // The cd makes the extracted files land in a folder of their own, apart from the pictures and
  // the disk.
  const std::string command = "cd " + Quoted(extracted.string()) + " && cbmconvert -v0 -N -d " +
                              Quoted((pictures / "PICS.D64").string()) + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const auto& file : disk.files) {
    // The extracted files are looked up under lower-case names, P100 as p100.prg. The cast to
    // unsigned char is needed because std::tolower is undefined for negative values other than
    // EOF.
    std::string lower = file.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(ReadBytes(extracted / (lower + ".prg")), file.bytes) << file.name;
  }
}

// The runs share one folder and build on each other: the disk made by the first is the one the
// second must keep and the third replace, so their order matters.
TEST_F(BatchDiskTest, ADiskOfOneViewerHasNoSlideshowAndAnExistingDiskIsKeptUnlessForced) {
  const fs::path pictures = Folder("pictures");
  fs::copy_file(Source / "samples/SUNSET.BMP", pictures / "SUNSET.BMP");
  fs::copy_file(Source / "samples/RINGS.HIR", pictures / "RINGS.HIR");

  Run run = Convert({"--prg", "--d64", "one.d64", "SUNSET.BMP"}, pictures);
  ASSERT_EQ(run.status, 0) << run.err;
  D64Listing disk = ReadD64(ReadBytes(pictures / "one.d64"));
  ASSERT_EQ(disk.files.size(), 1u);
  EXPECT_EQ(disk.files[0].name, "SUNSET");

  // The same disk in another letter case: kept, then replaced under its
  // own name with --force.
  run = Convert({"--prg", "--d64", "ONE.D64", "SUNSET.BMP", "RINGS.HIR"}, pictures);
  // Keeping an existing disk counts as success, unlike a picture left off, which gives 1.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "mirvolt-convert: ONE.D64 exists, kept (--force replaces it)\n");
  EXPECT_EQ(ReadD64(ReadBytes(pictures / "one.d64")).files.size(), 1u);
  run = Convert({"--force", "--prg", "--d64", "ONE.D64", "SUNSET.BMP", "RINGS.HIR"}, pictures);
  EXPECT_EQ(run.status, 0) << run.err;
  // Where letter case matters, two separate files would mean that --force made a second disk
  // beside the old one. Where it does not, both names exist but lead to the same file, which
  // equivalent() allows.
  EXPECT_FALSE(fs::exists(pictures / "ONE.D64") && fs::exists(pictures / "one.d64") &&
               !fs::equivalent(pictures / "ONE.D64", pictures / "one.d64"));
  disk = ReadD64(ReadBytes(pictures / "one.d64"));
  // Two viewers bring the slideshow in as a third file, ahead of them.
  ASSERT_EQ(disk.files.size(), 3u);
  EXPECT_EQ(disk.files[0].name, "SLIDESHOW");
  EXPECT_EQ(disk.files[2].name, "RINGS");

  // A disk whose folder is not there stops the run before anything is
  // converted.
  run = Convert({"--prg", "--d64", "missing/PICS.D64", "SUNSET.BMP"}, pictures);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "mirvolt-convert: cannot write missing/PICS.D64: No such file or directory\n");

  // Without --prg a disk holds the picture files; the BMP a Commodore
  // picture would become has no place there.
  run = Convert({"--d64", "files.d64", "SUNSET.BMP", "RINGS.HIR"}, pictures);
  // One picture refused gives status 1, yet the disk is still written with the other.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("RINGS.HIR: a BMP picture has no place on a Commodore disk"),
            std::string::npos)
      << run.err;
  disk = ReadD64(ReadBytes(pictures / "files.d64"));
  ASSERT_EQ(disk.files.size(), 1u);
  // 10003 bytes is a whole Koala file: 2 of load address, 8000 of bitmap, 1000 of screen, 1000 of
  // colour and 1 of background. The picture itself is on the disk, not a viewer.
  EXPECT_EQ(disk.files[0].bytes.size(), 10003u);
  EXPECT_FALSE(fs::exists(pictures / "SUNSET.KOA")) << "a disk run writes only the disk";
}

}  // namespace
}  // namespace mirvolt
