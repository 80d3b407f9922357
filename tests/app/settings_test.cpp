// The settings that last: their file's lines, and whole headless runs that
// keep them from one start to the next in a private settings file.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/program.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "ui/file_selector.h"
#include "ui/menu.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

// A file that cannot be opened gives an empty text, so a test comparing with expected lines fails
// instead of crashing.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class SettingsTest : public ui_test::UiRunTest {};

// There is no folder line, since no folder has been chosen; the other settings are written even at
// their defaults.
TEST_F(SettingsTest, TheDefaultsAreWrittenAsTodaysProgramStarts) {
  EXPECT_EQ(SettingsText(),
            "treatment = color\nformat = koala\nfli-offset = 0\nconvert = off\n"
            "conv-to-pc = no\nfit-picture = no\nquality = classic\npalette = classic\n"
            "dither = none\n");
}

TEST_F(SettingsTest, EveryLineThatCannotCountIsNamedAndSkippedAndTheOthersCount) {
  fs::create_directory(folder_ / "kept");
  const std::string text = "# a comment\n"
                           "treatment = grey\n"
                           "format=fli\n"
                           "fli-offset = 25\n"
                           "  fit-picture =  yes  \n"
                           "convert = maybe\n"
                           "colour = red\n"
                           "just words\n"
                           "conv-to-pc = yes\r\n"
                           "quality = best\n"
                           "palette = pepto\n"
                           "dither = shaken\n"
                           "folder = " +
                           (folder_ / "kept").string() + "\n";
  std::ostringstream err;
  ApplySettingsText(text, "settings", err);
  EXPECT_EQ(App.ConversionMode, ModeGreyScale);
  EXPECT_EQ(App.TargetFormat, FormatFli);
  // A value out of range is dropped and not cut to the nearest allowed one, so the default stays.
  EXPECT_EQ(App.FliOffset, 0);
  EXPECT_EQ(App.FitPicture, 1);
  EXPECT_EQ(App.ConvertOn, 0);
  EXPECT_EQ(App.ConvToPcFlag, 1);
  EXPECT_EQ(App.Quality, ConversionQuality::Best);
  EXPECT_EQ(App.Palette, PaletteName::Pepto);
  EXPECT_EQ(App.Dither, DitherMethod::None);
  EXPECT_EQ(SelectorFolder(), (folder_ / "kept").string());
  // One message for each bad line, in the order of the file; the comment and the good lines say
  // nothing.
  EXPECT_EQ(err.str(),
            "mirvolt: settings:4: unknown value \"25\" for fli-offset, skipped\n"
            "mirvolt: settings:6: unknown value \"maybe\" for convert, skipped\n"
            "mirvolt: settings:7: unknown setting \"colour\", skipped\n"
            "mirvolt: settings:8: cannot read \"just words\", skipped\n"
            "mirvolt: settings:12: unknown value \"shaken\" for dither, skipped\n");
  // What is read is written back the same way.
  const std::string written = SettingsText();
  // State and selector folder are both cleared, so the second text can match only if everything
  // was read back from the first.
  ResetApplicationState();
  SetSelectorFolder("");
  std::ostringstream again;
  ApplySettingsText(written, "settings", again);
  EXPECT_EQ(again.str(), "");
  EXPECT_EQ(SettingsText(), written);
}

TEST_F(SettingsTest, TheXdgConfigFolderIsUsedWhenItIsAWholeName) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Copied because setenv may make the pointers from getenv invalid. Later the pointers serve only
  // to tell whether a variable was set at all.
  const std::string saved_config = config ? config : "", saved_home = home ? home : "";
  const struct {
    const char* config;
    const char* home;
    std::string path;
  } cases[] = {
      {"/cfg", "/home/me", "/cfg/mirvolt/settings"},
      {nullptr, "/home/me", "/home/me/.config/mirvolt/settings"},
      {"relative", "/home/me", "/home/me/.config/mirvolt/settings"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // A null pointer stands for a variable that is not set, which is not the same as an empty one.
    // With neither variable there is no path at all.
    if (c.config) ::setenv("XDG_CONFIG_HOME", c.config, 1); else ::unsetenv("XDG_CONFIG_HOME");
    if (c.home) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
    EXPECT_EQ(DefaultSettingsPath(), c.path);
  }
  // The environment belongs to the whole test process, so it is put back, unset variables
  // included.
  if (config) ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  if (home) ::setenv("HOME", saved_home.c_str(), 1); else ::unsetenv("HOME");
}

// Whole runs that keep their settings in `settings`.
class SettingsRun : public ui_test::UiRunTest {
 protected:
  // Runs the whole program from start to Alt-Q and returns what it wrote to the error stream. The
  // settings path is handed in, so the user's own file is not used.
  std::string Run(const fs::path& settings, std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::StartupMs));
    // The quit key goes last, after everything the caller scripted; without it the program would
    // not be told to end.
    script.push_back(TypeExtended(KeyAltQ).front());
    HeadlessBackend backend(std::move(script));
    std::ostringstream out, err;
    ProgramConsole console{out, err, {"$ mirvolt"}, {}, settings.string()};
    EXPECT_EQ(RunProgram(backend, console), 0);
    return err.str();
  }
};

// Points of the main screen's controls.
constexpr int ConvertX = 357, ConvertY = 317;
constexpr int GreyScaleX = 400, GreyScaleY = 127;
constexpr int FliX = 400, FliY = 367;
constexpr int OffsetLeftX = 370, OffsetLeftY = 417;

TEST_F(SettingsRun, WhatWasChosenLastTimeIsWhereTheNextRunStarts) {
  // The folders above the file do not exist yet, so the program has to make them before it can
  // keep anything.
  const fs::path settings = folder_ / "config" / "mirvolt" / "settings";
  fs::create_directory(folder_ / "album");
  std::ofstream(folder_ / "album" / "a.bmp") << "x";
  // No file yet: today's defaults, and nothing said about it.
  EXPECT_EQ(Run(settings, Join({Tap(GreyScaleX, GreyScaleY), Tap(FliX, FliY),
                                Tap(OffsetLeftX, OffsetLeftY), Tap(ConvertX, ConvertY),
                                // Fit picture and Palette in OTHER, and a folder
                                // chosen in Open.
                                Type('m'), TypeExtended(KeyRight), TypeExtended(KeyRight),
                                TypeExtended(KeyDown), Type(KeyEnter), TypeExtended(KeyDown),
                                TypeExtended(KeyDown), Type(KeyEnter), Type(KeyEscape),
                                // After the notice that nothing is here, down to album and
                                // its picture (a fake, named in a box).
                                Type('m'), Type(KeyEnter), Type('x'), TypeExtended(KeyDown),
                                Type(KeyEnter), Type(KeyEnter), Type(' ')})),
            "");
  const std::string kept = ReadText(settings);
  // Everything tapped or chosen above appears here, the single tap on the offset as 1; what was
  // not touched keeps its default.
  EXPECT_EQ(kept, "treatment = grey\nformat = fli\nfli-offset = 1\nconvert = on\n"
                  "conv-to-pc = no\nfit-picture = yes\nquality = classic\npalette = pepto\n"
                  "dither = none\nfolder = " +
                      (folder_ / "album").string() + "\n");

  // The next run starts with them, on the screen as in the state.
  ResetApplicationState();
  // Both are globals left over from the first run; without the resets the second run would pass
  // even if it never read the file.
  SetSelectorFolder("");
  Framebuffer chosen;
  // The screen is copied during the run, because the picture of the main screen is needed and not
  // what is left after quitting.
  const auto look = step::Call([&] { chosen = Screen(); });
  EXPECT_EQ(Run(settings, {step::Pause(ui_test::SettleMs), look}), "");
  EXPECT_EQ(App.ConversionMode, ModeGreyScale);
  EXPECT_EQ(App.TargetFormat, FormatFli);
  EXPECT_EQ(App.FliOffset, 1);
  EXPECT_EQ(App.ConvertOn, 1);
  EXPECT_EQ(App.FitPicture, 1);
  EXPECT_EQ(App.Palette, PaletteName::Pepto);
  EXPECT_EQ(Menu.MenuTable[OtherMenu][PaletteItem], PaletteLabels[1]);
  EXPECT_EQ(SelectorFolder(), (folder_ / "album").string());
  // The grey scale button is the chosen one (orange), colour the others.
  EXPECT_EQ(chosen.pixels[static_cast<size_t>(GreyScaleY * 640 + GreyScaleX + 50)], 8);
  EXPECT_EQ(ReadText(settings), kept) << "an unchanged run rewrote the file";
}

TEST_F(SettingsRun, ADamagedFileIsNamedLineByLineAndTheRestStillCounts) {
  const fs::path settings = folder_ / "settings";
  // The second line begins with two control bytes; the escape ends before "g", which is no hex
  // digit. The message has to repeat them unchanged.
  std::ofstream(settings) << "treatment = bw\n\x01\x02garbage\nformat = round\n";
  const std::string err = Run(settings, {});
  EXPECT_EQ(err, "mirvolt: " + settings.string() + ":2: cannot read \"\x01\x02garbage\", skipped\n" +
                     "mirvolt: " + settings.string() +
                     ":3: unknown value \"round\" for format, skipped\n");
  EXPECT_EQ(App.ConversionMode, ModeBlackWhite);
  // The unknown format leaves the default, while the treatment read before it still counts.
  EXPECT_EQ(App.TargetFormat, FormatMultiColour);
}

TEST_F(SettingsRun, AFolderThatCannotBeWrittenIsNamedOnceAndIsNoError) {
  // A file where the folder should be: no one, not even root, can write
  // into it.
  std::ofstream(folder_ / "config") << "a file";
  const fs::path settings = folder_ / "config" / "mirvolt" / "settings";
  // Three settings are changed, yet the message may come only once in the whole run.
  const std::string err =
      Run(settings, Join({Tap(GreyScaleX, GreyScaleY), Tap(FliX, FliY), Tap(ConvertX, ConvertY)}));
  EXPECT_EQ(err, "mirvolt: cannot keep the settings in " + settings.string() + ": Not a directory\n");
  // The failure concerns the file alone: the tapped setting still took effect, and Run has already
  // checked that the program ended with 0.
  EXPECT_EQ(App.ConvertOn, 1);
}

}  // namespace
}  // namespace mirvolt
