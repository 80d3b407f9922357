/*
 * Checks how a list of input names becomes a list of conversion jobs. The extension gives the kind
 * of input, the mode and format give the extension of the output, and PlanJobs joins both into
 * output names and refusals. The planning tests share a fixture that moves the process into a
 * fresh temporary folder, so that relative names resolve to known places.
 */
#include "batch/batch_jobs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// The current folder belongs to the whole process, so these tests cannot run side by side in
// threads of one process.
class BatchJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mirvolt-batch-jobs-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a pointer to a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Resolves links, for instance where /tmp is itself a link, so that folder_ holds the real
    // path the job folders are compared with.
    folder_ = fs::canonical(pattern);
    home_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("pics");
    fs::create_directory("out");
  }
  void TearDown() override {
    // The process leaves the folder before it is removed, and the next test starts where this one
    // did.
    fs::current_path(home_);
    fs::remove_all(folder_);
  }
  fs::path folder_, home_;
};

// Only the last extension counts, so a.b.Bmp is a picture and x.bmp.txt is not. A name that is
// nothing but .bmp has a stem and no extension.
TEST(BatchInputKindTest, TheExtensionSaysTheKindInAnyCase) {
  const struct {
    const char* name;
    InputKind kind;
  } cases[] = {
      {"a.bmp", InputKind::PcPicture},   {"A.BMP", InputKind::PcPicture},
      {"a.b.Bmp", InputKind::PcPicture}, {"x.KOA", InputKind::Koala},
      {"x.kla", InputKind::Koala},       {"x.PIC", InputKind::ArtStudio},
      {"x.ocp", InputKind::ArtStudio},   {"x.MPIC", InputKind::ArtStudio},
      {"x.fli", InputKind::Fli},         {"x.HIR", InputKind::Hires},
      {"x.hbm", InputKind::Hires},       {"x.png", InputKind::PcPicture},
      {"x.JPG", InputKind::PcPicture},   {"x.jpeg", InputKind::PcPicture},
      {"x.Gif", InputKind::PcPicture},   {"x.tiff", InputKind::Unknown},
      {"bmp", InputKind::Unknown},       {".bmp", InputKind::Unknown},
      {"x.bmp.txt", InputKind::Unknown}, {"", InputKind::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(InputKindOf(c.name), c.kind) << c.name;
}

TEST(BatchInputKindTest, BlackAndWhiteAlwaysGivesHires) {
  EXPECT_EQ(CommodoreExtension(ModeColour, FormatMultiColour), ".KOA");
  EXPECT_EQ(CommodoreExtension(ModeGreyScale, FormatFli), ".FLI");
  EXPECT_EQ(CommodoreExtension(ModeBlackWhite, FormatMultiColour), ".HIR");
  EXPECT_EQ(CommodoreExtension(ModeBlackWhite, FormatFli), ".HIR");
}

TEST_F(BatchJobsTest, OutputsTakeTheInputNameBesideItOrInTheOutputFolder) {
  BatchOptions options;
  options.format = FormatFli;
  // Only the folders exist, not these files, so planning must accept an input that is missing from
  // a folder it can open.
  options.inputs = {"pics/sunset.bmp", "Rings.BMP", "pics/../pics/logo.kla", "x.tar.bmp"};
  auto jobs = PlanJobs(options);
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0].output_shown, "pics/sunset.FLI");
  EXPECT_EQ(jobs[0].output_folder, (folder_ / "pics").string());
  EXPECT_EQ(jobs[0].folder, (folder_ / "pics").string());
  EXPECT_EQ(jobs[0].stem, "sunset");
  EXPECT_EQ(jobs[1].output_shown, "Rings.FLI");
  EXPECT_EQ(jobs[1].folder, folder_.string());
  // The shown name keeps the folder as it was typed. A Commodore input is converted the other way,
  // to BMP, whatever the chosen format.
  EXPECT_EQ(jobs[2].output_shown, "pics/../pics/logo.BMP");
  EXPECT_EQ(jobs[2].kind, InputKind::Koala);
  EXPECT_EQ(jobs[3].output_name, "x.tar.FLI");
  for (const auto& job : jobs) EXPECT_EQ(job.refusal, "") << job.input;

  options.output_directory = "out";
  jobs = PlanJobs(options);
  EXPECT_EQ(jobs[0].output_shown, "out/sunset.FLI");
  EXPECT_EQ(jobs[0].output_folder, (folder_ / "out").string());
  EXPECT_EQ(jobs[2].output_shown, "out/logo.BMP");
}

TEST_F(BatchJobsTest, TwoInputsNeverWriteOneFileAndAReplacingRunSparesItsInputs) {
  BatchOptions options;
  // Names are compared without regard to case: A.KOA would meet a.KOA, so the third job is
  // numbered. The inputs a.bmp and A.BMP still count as two files, and only the exact repeat is
  // refused.
  options.inputs = {"a.bmp", "pics/b.koa", "A.BMP", "a.bmp", "pics/B.BMP", "c.txt", "none/x.bmp"};
  auto jobs = PlanJobs(options);
  ASSERT_EQ(jobs.size(), 7u);
  EXPECT_EQ(jobs[0].refusal, "");
  EXPECT_EQ(jobs[1].refusal, "") << "b.BMP exists: it is kept unless --force";
  EXPECT_EQ(jobs[2].refusal, "");
  EXPECT_EQ(jobs[2].output_shown, "A-1.KOA") << "a.KOA is the output of a.bmp";
  EXPECT_EQ(jobs[3].refusal, "given more than once");
  EXPECT_EQ(jobs[4].refusal, "");
  EXPECT_NE(jobs[5].refusal.find("not a picture this program reads"), std::string::npos);
  EXPECT_EQ(jobs[6].refusal, "cannot open its folder: No such file or directory");

  options.force = true;
  jobs = PlanJobs(options);
  // The output b.BMP and the input B.BMP differ only in case, which is enough for a refusal once
  // replacing is allowed.
  EXPECT_EQ(jobs[1].refusal, "pics/b.BMP would replace the input pics/B.BMP");

  // All outputs in one folder: names from different folders meet there,
  // and a later one is numbered in the order given, past the names of the
  // run's inputs.
  options.force = false;
  options.output_directory = "out";
  // In the third case s.fli finds s.BMP taken by the first job and s-1.BMP named as an input, so
  // it gets s-2.BMP. In the fourth, s-1.BMP is already the output of the first job.
  const struct {
    std::vector<std::string> inputs;
    std::vector<std::string> shown;
  } cases[] = {
      {{"pics/x.bmp", "x.BMP", "X.bmp"}, {"out/x.KOA", "out/x-1.KOA", "out/X-2.KOA"}},
      {{"s.koa", "s.fli", "pics/s.HIR"}, {"out/s.BMP", "out/s-1.BMP", "out/s-2.BMP"}},
      {{"out/s.koa", "out/s.fli", "out/s-1.BMP"}, {"out/s.BMP", "out/s-2.BMP", "out/s-1.KOA"}},
      {{"s-1.fli", "s.koa", "s.fli"}, {"out/s-1.BMP", "out/s.BMP", "out/s-2.BMP"}},
  };
  for (const auto& c : cases) {
    options.inputs = c.inputs;
    jobs = PlanJobs(options);
    std::vector<std::string> shown;
    for (const auto& job : jobs) {
      EXPECT_EQ(job.refusal, "") << job.input;
      shown.push_back(job.output_shown);
    }
    EXPECT_EQ(shown, c.shown) << c.inputs[0];
  }
}

}  // namespace
}  // namespace mirvolt
