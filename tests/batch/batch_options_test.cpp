/*
 * Checks how the words of a command line become a CommandLine: an action, the options with their
 * defaults, the inputs in order, and an error text when the action is UsageError. Tables of word
 * lists go through Parse, and each result is compared field by field. The cases also fix the order
 * in which options take effect, since a later option can undo part of an earlier one.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirvolt {
namespace {

// Taking a vector lets a test write its words as a braced list. The list holds no program name:
// the first word is already an option or an input.
CommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(BatchOptionsTest, DefaultsAreColourKoalaBesideEachInput) {
  const CommandLine line = Parse({"a.bmp"});
  // Stops the test here if parsing failed, as the options are only worth checking after a
  // successful parse.
  ASSERT_EQ(line.action, CommandLine::Action::Convert);
  EXPECT_EQ(line.options.mode, ModeColour);
  EXPECT_EQ(line.options.format, FormatMultiColour);
  EXPECT_EQ(line.options.fli_offset, 0);
  EXPECT_TRUE(line.options.output_directory.empty());
  EXPECT_FALSE(line.options.force);
  EXPECT_FALSE(line.options.quiet);
  EXPECT_EQ(line.options.inputs, std::vector<std::string>{"a.bmp"});
}

// A value may be the next word, follow a short option directly as in -tbw, or follow an equals
// sign. Short options can share one dash: in -qj 3, q takes no value, so j is read next and takes
// the word 3. Options may also come after the input. A job count of 0 here means that none was
// given, because 0 itself is rejected on the command line.
TEST(BatchOptionsTest, EverySpellingOfAnOptionSetsIt) {
  const struct {
    std::vector<std::string> args;
    uint8_t mode, format, offset;
    std::string output;
    bool force, quiet;
    int jobs;
  } cases[] = {
      {{"-t", "grey", "x"}, ModeGreyScale, FormatMultiColour, 0, "", false, false, 0},
      {{"-tbw", "x"}, ModeBlackWhite, FormatMultiColour, 0, "", false, false, 0},
      {{"--treatment=gray", "x"}, ModeGreyScale, FormatMultiColour, 0, "", false, false, 0},
      {{"--treatment", "color", "x"}, ModeColour, FormatMultiColour, 0, "", false, false, 0},
      {{"-f", "fli", "x"}, ModeColour, FormatFli, 0, "", false, false, 0},
      {{"--format=koala", "x"}, ModeColour, FormatMultiColour, 0, "", false, false, 0},
      {{"--fli-offset", "24", "x"}, ModeColour, FormatMultiColour, 24, "", false, false, 0},
      {{"--fli-offset=0", "x"}, ModeColour, FormatMultiColour, 0, "", false, false, 0},
      {{"-o", "out", "x"}, ModeColour, FormatMultiColour, 0, "out", false, false, 0},
      {{"--output=out/", "x"}, ModeColour, FormatMultiColour, 0, "out/", false, false, 0},
      {{"--force", "-q", "x"}, ModeColour, FormatMultiColour, 0, "", true, true, 0},
      {{"-qj", "3", "x"}, ModeColour, FormatMultiColour, 0, "", false, true, 3},
      {{"x", "-qf", "fli", "--jobs=1"}, ModeColour, FormatFli, 0, "", false, true, 1},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.args);
    // Adds the words of the case to any failure below, which would otherwise not tell which row of
    // the table it came from.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(line.action, CommandLine::Action::Convert) << line.error;
    EXPECT_EQ(line.options.mode, c.mode);
    EXPECT_EQ(line.options.format, c.format);
    EXPECT_EQ(line.options.fli_offset, c.offset);
    EXPECT_EQ(line.options.output_directory, c.output);
    EXPECT_EQ(line.options.force, c.force);
    EXPECT_EQ(line.options.quiet, c.quiet);
    EXPECT_EQ(line.options.jobs, c.jobs);
    EXPECT_EQ(line.options.inputs, std::vector<std::string>{"x"});
  }
}

// Dithering takes its value as the next word or after an equals sign, while --fit is a plain
// switch and refuses one.
TEST(BatchOptionsTest, FitAndDitheringAreOffUnderClassicUnlessAsked) {
  EXPECT_FALSE(Parse({"--classic", "x"}).options.fit);
  EXPECT_EQ(Parse({"--classic", "x"}).options.dither, DitherMethod::None);
  EXPECT_TRUE(Parse({"--classic", "--fit", "x"}).options.fit);
  EXPECT_EQ(Parse({"--dither", "ordered", "x"}).options.dither, DitherMethod::Ordered);
  EXPECT_EQ(Parse({"--dither=error", "x"}).options.dither, DitherMethod::Error);
  EXPECT_EQ(Parse({"--dither=none", "x"}).options.dither, DitherMethod::None);
  EXPECT_EQ(Parse({"--fit=yes", "x"}).error, "option --fit takes no value");
}

// --classic sets four things at once: fitting off, classic quality, classic palette and no
// dithering. Options after it change only their own field, so --classic --quality=best --palette
// colodore still leaves fitting and dithering off. Before it they are lost, as --fit --classic
// shows. --quality classic is narrower and leaves the Pepto palette and error dithering in place.
TEST(BatchOptionsTest, TheBestPictureUnlessAskedAndOptionsApplyInOrder) {
  const struct {
    std::vector<std::string> args;
    bool fit;
    ConversionQuality quality;
    PaletteName palette;
    DitherMethod dither;
  } cases[] = {
      {{"x"}, true, ConversionQuality::Best, PaletteName::Pepto, DitherMethod::Error},
      {{"--classic", "x"}, false, ConversionQuality::Classic, PaletteName::Classic,
       DitherMethod::None},
      {{"--classic", "--fit", "x"}, true, ConversionQuality::Classic, PaletteName::Classic,
       DitherMethod::None},
      {{"--fit", "--classic", "x"}, false, ConversionQuality::Classic, PaletteName::Classic,
       DitherMethod::None},
      {{"--no-fit", "--quality", "classic", "x"}, false, ConversionQuality::Classic,
       PaletteName::Pepto, DitherMethod::Error},
      {{"--classic", "--quality=best", "--palette", "colodore", "x"}, false,
       ConversionQuality::Best, PaletteName::Colodore, DitherMethod::None},
      {{"--palette=classic", "--dither", "ordered", "x"}, true, ConversionQuality::Best,
       PaletteName::Classic, DitherMethod::Ordered},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(line.action, CommandLine::Action::Convert) << line.error;
    EXPECT_EQ(line.options.fit, c.fit);
    EXPECT_EQ(line.options.quality, c.quality);
    EXPECT_EQ(line.options.palette, c.palette);
    EXPECT_EQ(line.options.dither, c.dither);
  }
  // The messages repeat the rejected value and list the accepted ones, so a new quality or palette
  // name changes these texts too.
  EXPECT_EQ(Parse({"--quality", "good", "x"}).error, "unknown quality 'good' (classic or best)");
  EXPECT_EQ(Parse({"--palette=vice", "x"}).error,
            "unknown palette 'vice' (classic, pepto or colodore)");
  EXPECT_EQ(Parse({"--classic=yes", "x"}).error, "option --classic takes no value");
}

TEST(BatchOptionsTest, FileNamesKeepTheirOrderAndDoubleDashEndsOptions) {
  // After the double dash, -t is a file name and no longer an option that needs a value. The -q
  // before it is still read as an option although an input precedes it.
  const CommandLine line = Parse({"b.bmp", "-q", "a.koa", "--", "-t", "-"});
  ASSERT_EQ(line.action, CommandLine::Action::Convert);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(line.options.inputs, (std::vector<std::string>{"b.bmp", "a.koa", "-t", "-"}));
}

TEST(BatchOptionsTest, HelpAndVersionAnswerWhateverElseIsGiven) {
  // Asking for help without an input is not the usage error that an empty command line gives.
  EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"x", "--help"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::Version);
  EXPECT_NE(UsageText().find("--fli-offset N"), std::string::npos);
  // rfind with position 0 can only match at the very start, so this checks that the text begins
  // with the program name and a space.
  EXPECT_EQ(VersionText().rfind("mirvolt-convert ", 0), 0u);
}

// A fault in an option is reported ahead of missing inputs: -t alone complains about its value,
// not about pictures. Numbers must fill the whole word, so 1x fails, and 25 is the first offset
// past the range. An empty treatment counts as a missing value, whereas an empty output folder has
// a message of its own.
TEST(BatchOptionsTest, ABadCommandLineSaysWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "no pictures given"},
      {{"-q"}, "no pictures given"},
      {{"-t", "sepia", "x"}, "unknown treatment 'sepia' (color, grey or bw)"},
      {{"-t"}, "option -t needs a value"},
      {{"--treatment="}, "option --treatment needs a value"},
      {{"-f", "hires", "x"}, "unknown format 'hires' (koala or fli)"},
      {{"--fli-offset", "25", "x"}, "FLI offset '25' is not a number from 0 to 24"},
      {{"--fli-offset=-1", "x"}, "FLI offset '-1' is not a number from 0 to 24"},
      {{"--fli-offset", "1x", "x"}, "FLI offset '1x' is not a number from 0 to 24"},
      {{"-j", "0", "x"}, "job count '0' is not a number from 1 to 256"},
      {{"--output", "", "x"}, "the output folder has no name"},
      {{"-x", "a"}, "unknown option -x"},
      {{"--colour", "a"}, "unknown option --colour"},
      {{"--force=yes", "a"}, "option --force takes no value"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(line.action, CommandLine::Action::UsageError);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace mirvolt
