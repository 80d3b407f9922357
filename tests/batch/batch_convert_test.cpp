// mirvolt-convert started as a user starts it, beside whole runs of the
// program on the headless backend: its files are those Save writes, it keeps
// what exists unless told, it goes on past pictures it refuses, and many
// runs side by side never meet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "support/flat_jpeg.h"
#include "picture/bmp_reader.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// Runs the converter as a separate process and compares its files, messages and exit status with
// those of the whole program driven by a script of clicks and keys. Each test works in a new
// folder under /tmp, where Shell runs a command line with TMPDIR pointing into that folder and
// collects the output in log files. Convert and SaveInProgram both go through Shell, so the two
// sides of a comparison run under the same conditions. Start and OnTerminal fork by themselves,
// for the tests that must act while the converter runs or give it a terminal. The sample pictures
// are copied from the source folder, which stays as it is.
const fs::path Source = MIRVOLT_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error. Two missing files would thus
// compare equal, so callers check the size or emptiness of one side before they compare.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Inside single quotes the shell treats everything but the quote itself literally. A quote is
// therefore written as close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The exit code stays -1 when the shell did not exit normally, which matches no status that a test
// expects.
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The pictures every treatment and format is tried on: the samples (8, 1
// and 4 bits per pixel), a true-colour picture, a run-length coded one
// taller than the panel, a PNG and a progressive JPEG.
const char* const Pictures[] = {
    "samples/SUNSET.BMP",
    "samples/RINGS.BMP",
    "samples/TILES.BMP",
    "tests/fixtures/bmp/im3_24bit.bmp",
    "tests/fixtures/bmp/im3_rle8_logo.bmp",
    "tests/fixtures/pictures/flat.png",
    "tests/fixtures/pictures/flat_progressive.jpg",
};

// One row describes the same conversion twice: as options for the converter and as click positions
// for the program. Both halves must be changed together, or the files compared come from different
// settings.
struct Setting {
  const char* treatment;  // as mirvolt-convert takes it
  const char* format;
  // Serves as the option's value and as the number of clicks on the offset button, which steps by
  // one.
  int fli_offset;
  // Where the program's buttons are clicked for it.
  int mode_y;
  int format_y;  // 0: the format buttons are hidden in "Black & White"
  // Includes the dot and is appended to the picture's stem: "SUNSET" and ".KOA" give the name both
  // sides write.
  const char* extension;
  bool fit = false;  // --fit, and "Fit picture: Yes" in the program
};

// Gives the last column of the tables a readable name in place of a bare true.
constexpr bool Fitted = true;

// Tests pick rows by index (0, 2, 3, 4 and 5), so a new row belongs at the end. The "bw" rows give
// .HIR under either format, since that treatment ignores the format.
const Setting Settings[] = {
    {"color", "koala", 0, 107, 347, ".KOA"},
    {"color", "fli", 0, 107, 367, ".FLI"},
    {"color", "fli", 5, 107, 367, ".FLI"},
    {"grey", "koala", 0, 127, 347, ".KOA"},
    {"grey", "fli", 0, 127, 367, ".FLI"},
    {"bw", "koala", 0, 147, 0, ".HIR"},
    {"bw", "fli", 0, 147, 0, ".HIR"},
    {"color", "koala", 0, 107, 347, ".KOA", Fitted},
    {"grey", "fli", 3, 127, 367, ".FLI", Fitted},
    {"bw", "koala", 0, 147, 0, ".HIR", Fitted},
};

class BatchConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/mirvolt-batch-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The converter's scratch folders land here through TMPDIR, so a test can check for leftovers
    // by asking whether this folder is empty.
    tmp_ = root_ / "tmp";
    logs_ = root_ / "logs";
    fs::create_directories(tmp_);
    fs::create_directories(logs_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs a shell command line in `folder` with TMPDIR set to the test's own.
  RunResult Shell(const std::string& command, const fs::path& folder) {
    // The counter gives each command its own pair of logs. It is raised in the name of the first
    // log and only read for the second, so the order of these two lines matters.
    static int count = 0;
    const fs::path out = logs_ / ("out" + std::to_string(++count));
    const fs::path err = logs_ / ("err" + std::to_string(count));
    // The TMPDIR assignment and the redirections apply to one simple command only. A caller with a
    // sequence of commands has to wrap it in sh -c, as the tests with background jobs do. The log
    // paths are absolute, so the cd does not affect them, and input comes from /dev/null so that
    // nothing waits for the keyboard.
    const std::string line = "cd " + Quoted(folder.string()) +
                             " && TMPDIR=" + Quoted(tmp_.string()) + " " + command + " > " +
                             Quoted(out.string()) + " 2> " + Quoted(err.string()) + " < /dev/null";
    const int status = std::system(line.c_str());
    RunResult run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
  }

  RunResult Convert(const std::vector<std::string>& args, const fs::path& folder) {
    // Arguments are quoted one by one, so spaces, quotes and control characters in a name reach
    // the converter unchanged.
    std::string command = Quoted(MIRVOLT_CONVERT_EXE);
    for (const auto& arg : args) command += " " + Quoted(arg);
    return Shell(command, folder);
  }

  // The program in `folder`, which holds one BMP: the settings are clicked,
  // conversion switched on, the picture opened and saved, the program left.
  // `menu_keys`, when given, are typed before the picture is opened.
  RunResult SaveInProgram(const fs::path& folder, const Setting& setting, bool fit = false,
                          const std::vector<std::string>& menu_keys = {}) {
    // The whole session is written as a script first and played by one process afterwards, so
    // nothing here can react to what the program does. Each step thus assumes that the one before
    // it has taken effect.
    std::ostringstream script;
    const int settle = ui_test::SettleMs;
    // The waits between moving, pressing and releasing let the program handle each event before
    // the next one arrives.
    auto click = [&](int x, int y) {
      script << "move " << x << ' ' << y << "\nwait " << settle << "\npress " << x << ' ' << y
             << "\nwait " << settle << "\nrelease " << x << ' ' << y << "\nwait " << settle << '\n';
    };
    auto key = [&](const char* name) { script << "key " << name << "\nwait " << settle << '\n'; };
    script << "wait " << ui_test::StartupMs << '\n';
    click(357, 317);  // the Convert box
    // The mode is clicked before the format, because the format buttons may be hidden or shown by
    // it. A format_y of 0 skips a click that would land on no button.
    click(400, setting.mode_y);
    if (setting.format_y != 0) click(400, setting.format_y);
    // The left offset button makes the offset larger.
    for (int i = 0; i < setting.fli_offset; ++i) click(377, 417);
    if (fit) {
      // OTHER, "Fit picture: No" switched to Yes; Escape closes the menu.
      for (const char* name : {"m", "left", "down", "enter", "escape"}) key(name);
    }
    // Each key sequence opens and closes the menu itself, so the main screen is in front again
    // when "a" follows. The switches must be set before the picture is opened, for the conversion
    // to use them.
    for (const std::string& name : menu_keys) key(name.c_str());
    key("a");  // FILE PC, Open
    key("enter");
    key("enter");  // the folder's only BMP
    key("a");      // FILE PC, Save
    key("down");
    key("enter");
    key("escape");  // the box naming the file written
    key("alt-q");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program is started on it.
    std::ofstream(logs_ / "script.txt") << script.str();
    return Shell(Quoted(MIRVOLT_SCRIPT_EXE) + " " + Quoted((logs_ / "script.txt").string()),
                 folder);
  }

  // Starts the converter in the test's folder with standard output thrown
  // away and standard error into the log `log`; its process id.
  pid_t Start(std::vector<std::string> args, const std::string& log);

  // Starts a run, stops it with `signal_number` once its first file is
  // there, and checks what it left.
  void Interrupt(std::vector<std::string> args, const fs::path& out, int count, int signal_number);

  // The program in `folder`, with "Conv. to PC" switched on, shows the
  // folder's only file of a kind through the SHOW COMMODORE entry `entry`
  // lines below "Current", and writes it as a BMP on the way back.
  RunResult ConvToPcInProgram(const fs::path& folder, int entry) {
    std::ostringstream script;
    auto key = [&](const char* name) {
      script << "key " << name << "\nwait " << ui_test::SettleMs << '\n';
    };
    script << "wait " << ui_test::StartupMs << '\n';
    // Up from the first entry lands on the switch, and Escape closes the menu, so that the next
    // "m" opens it afresh with the cursor at its start.
    for (const char* name : {"m", "right", "up", "enter", "escape"}) key(name);  // the switch
    key("m");
    key("right");
    // An entry of 1 is "Kola Painter", 4 is "Hires"; the count starts at "Current", which would be
    // 0.
    for (int i = 0; i < entry; ++i) key("down");
    key("enter");
    key("enter");  // the only file listed
    key("space");  // the viewer's picture
    key("space");  // the box naming the BMP
    key("alt-q");
    std::ofstream(logs_ / "script.txt") << script.str();
    return Shell(Quoted(MIRVOLT_SCRIPT_EXE) + " " + Quoted((logs_ / "script.txt").string()),
                 folder);
  }

  // tmp_ and logs_ lie inside root_, so a test that lists root_ sees both beside its own files.
  fs::path root_, tmp_, logs_;
};

// Drops the folder and the last extension: "tests/fixtures/bmp/im3_24bit.bmp" gives "im3_24bit".
std::string Stem(const fs::path& picture) { return picture.stem().string(); }

TEST_F(BatchConvertTest, ItsFilesAreThoseSaveWritesForEveryTreatmentAndFormat) {
  std::vector<std::string> inputs;
  fs::create_directory(root_ / "all");
  for (const char* picture : Pictures) {
    fs::copy_file(Source / picture, root_ / "all" / fs::path(picture).filename());
    inputs.push_back((root_ / "all" / fs::path(picture).filename()).string());
  }
  for (const auto& setting : Settings) {
    // Names the folders, so it has to differ for each row: "color-fli-0" and "color-fli-5", or
    // "bw-koala-0" and "bw-koala-0-fit". Two equal names would mix the files of two settings.
    const std::string name = std::string(setting.treatment) + "-" + setting.format + "-" +
                             std::to_string(setting.fli_offset) + (setting.fit ? "-fit" : "");
    SCOPED_TRACE(name);
    const fs::path batch = root_ / ("batch-" + name);
    fs::create_directory(batch);
    // --classic: Save at the program's defaults, then the setting's own.
    std::vector<std::string> args = {"--classic",
                                     "-t",
                                     setting.treatment,
                                     "-f",
                                     setting.format,
                                     "--fli-offset=" + std::to_string(setting.fli_offset),
                                     "-o",
                                     batch.string()};
    if (setting.fit) args.push_back("--fit");
    args.insert(args.end(), inputs.begin(), inputs.end());
    // One converter run takes the whole list, while the program is run once for each picture. A
    // state carried over from one picture to the next inside the converter would thus show as a
    // difference.
    const RunResult converted = Convert(args, root_);
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(converted.err, "");

    std::string expected_out;
    for (const char* picture : Pictures) {
      SCOPED_TRACE(picture);
      const std::string output = Stem(picture) + setting.extension;
      // Built in the order of the arguments, so the later comparison also proves that the names
      // are printed in that order, each with the folder given to -o in front.
      expected_out += (batch / output).string() + "\n";
      const fs::path program = root_ / ("program-" + name + "-" + Stem(picture));
      // The script opens the first and only picture it finds, so each one needs a folder of its
      // own.
      fs::create_directory(program);
      fs::copy_file(Source / picture, program / fs::path(picture).filename());
      const RunResult run = SaveInProgram(program, setting, setting.fit);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      const std::string saved = ReadAll(program / output);
      // Without this check a program that saved nothing would equal a converter that wrote
      // nothing.
      ASSERT_FALSE(saved.empty()) << "the program saved no " << output;
      EXPECT_TRUE(saved == ReadAll(batch / output)) << output << " differs from Save's";
    }
    EXPECT_EQ(converted.out, expected_out);
  }
}

TEST_F(BatchConvertTest, ItsBestPicturesAreThoseSaveWritesWithTheSameSwitches) {
  // Without --classic: fitted, best, Pepto, error diffusion, as the program
  // saves with those switches; a paletted and a true-colour picture, in
  // colour to Koala and in grey to FLI.
  const char* pictures[] = {"samples/SUNSET.BMP", "tests/fixtures/bmp/im3_24bit.bmp",
                            "tests/fixtures/pictures/flat.png"};
  // Row 0 is colour to Koala and row 4 is grey to FLI. The formats differ, so the format alone is
  // enough to keep the folder names apart.
  for (const Setting& setting : {Settings[0], Settings[4]}) {
    SCOPED_TRACE(std::string(setting.treatment) + " " + setting.format);
    const fs::path batch = root_ / ("best-" + std::string(setting.format));
    fs::create_directory(batch);
    std::vector<std::string> args = {"-q", "-t", setting.treatment, "-f", setting.format, "-o",
                                     batch.string()};
    for (const char* picture : pictures) args.push_back((Source / picture).string());
    const RunResult converted = Convert(args, root_);
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    for (const char* picture : pictures) {
      SCOPED_TRACE(picture);
      const fs::path program = root_ / ("program-best-" + std::string(setting.format) + "-" +
                                        Stem(picture));
      // In the keys below the cursor moves on through one open menu: two Downs reach "Quality",
      // and one more Down each reaches "Palette" and then "Dither". Fitting has been switched on
      // before that by the `fit` argument.
      fs::create_directory(program);
      fs::copy_file(Source / picture, program / fs::path(picture).filename());
      // OTHER, "Quality" to Best, "Palette" to Pepto, "Dither" twice, to
      // error diffusion.
      const RunResult run =
          SaveInProgram(program, setting, /*fit=*/true,
                        {"m", "left", "down", "down", "enter", "down", "enter", "down", "enter",
                         "enter", "escape"});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      const std::string output = Stem(picture) + setting.extension;
      const std::string saved = ReadAll(program / output);
      ASSERT_FALSE(saved.empty()) << "the program saved no " << output;
      EXPECT_TRUE(saved == ReadAll(batch / output)) << output << " differs from Save's";
    }
  }
}

TEST_F(BatchConvertTest, FitIsTheProgramsSwitchAndDitheringKeepsEveryCellsColours) {
  // A paletted PNG smaller than the picture area, which fitting enlarges.
  const fs::path picture = Source / "tests/fixtures/pictures/flat.png";
  const Setting& koala = Settings[0];
  fs::create_directory(root_ / "program");
  fs::copy_file(picture, root_ / "program/flat.png");
  const RunResult saved = SaveInProgram(root_ / "program", koala, /*fit=*/true);
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  const std::string fitted_by_program = ReadAll(root_ / "program/flat.KOA");
  // A Koala file is 2 leading bytes, 8,000 of bitmap and 2,001 for screen memory, colour memory
  // and background, 10,003 in total. The size check comes before the comparisons so that a cut
  // file fails here.
  ASSERT_EQ(fitted_by_program.size(), 10003u);

  fs::copy_file(picture, root_ / "flat.png");
  // The checks below use the position in this list: 0 is unfitted, 1 fitted, 2 fitted with no
  // dithering, 3 ordered and 4 error diffusion. Reordering the rows changes what they compare.
  const struct {
    std::vector<std::string> options;
  } runs[] = {{{}},
              {{"--fit"}},
              {{"--fit", "--dither", "none"}},
              {{"--fit", "--dither=ordered"}},
              {{"--fit", "--dither", "error"}}};
  std::vector<std::string> outputs;
  for (const auto& run : runs) {
    // From the program's defaults, as Save starts from them.
    std::vector<std::string> args = {"--classic"};
    args.insert(args.end(), run.options.begin(), run.options.end());
    // Each run writes the same flat.KOA, so without --force the second one would keep the first
    // one's file and the five outputs would be equal.
    args.insert(args.end(), {"--force", "-q", "flat.png"});
    const RunResult converted = Convert(args, root_);
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    outputs.push_back(ReadAll(root_ / "flat.KOA"));
    ASSERT_EQ(outputs.back().size(), 10003u);
  }
  EXPECT_TRUE(outputs[1] == fitted_by_program) << "--fit differs from the program's switch";
  // Guards the comparison above: the picture has to be one that fitting changes, or equality with
  // the program would prove nothing about --fit.
  EXPECT_FALSE(outputs[0] == outputs[1]) << "--fit changed nothing";
  EXPECT_TRUE(outputs[2] == outputs[1]) << "--dither none changed the file";
  // Dithering chooses pixels again among the colours each cell already
  // holds: the screen and colour memories and the background stay, and
  // only the bitmap may change.
  constexpr size_t bitmap_end = 2 + 8000;
  // The two dithered runs are split at byte 8002. The 2,001 bytes from there on must equal the
  // undithered file, and the bytes before must not.
  for (size_t i : {size_t{3}, size_t{4}}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(outputs[i].substr(bitmap_end) == outputs[1].substr(bitmap_end));
    EXPECT_FALSE(outputs[i].substr(0, bitmap_end) == outputs[1].substr(0, bitmap_end))
        << "dithering changed no pixel";
  }
  // An unknown kind of dithering is an error in the command line, which has its own status, apart
  // from the 1 for a picture that failed.
  EXPECT_EQ(Convert({"--dither", "noise", "flat.png"}, root_).exit_code, 2);
}

TEST_F(BatchConvertTest, ItsDefaultsAndTheBestSettingsWriteWhatSaveWritesUnderTheSameSwitches) {
  // OTHER's switches from their start (Quality Classic, Palette Classic,
  // Dither None), each Enter stepping one on: the keys open OTHER, go down
  // to the entry and step it.
  auto steps = [](int item, int presses) {
    // The menu opens on item 1, so the loop presses Down one time fewer than the item's number.
    // steps(5, 2) gives m, left, four times down, twice enter, escape.
    std::vector<std::string> keys = {"m", "left"};
    for (int i = 1; i < item; ++i) keys.push_back("down");
    for (int i = 0; i < presses; ++i) keys.push_back("enter");
    keys.push_back("escape");
    return keys;
  };
  // Joining works because each part ends with Escape: the next one starts from the main screen,
  // whichever order they are in.
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // The presses count from the starting value: on item 4 one press gives Pepto and two give
  // Colodore, on item 5 one gives ordered and two give error diffusion.
  const auto best = steps(3, 1), pepto = steps(4, 1), colodore = steps(4, 2);
  const auto ordered = steps(5, 1), error = steps(5, 2);
  // The converter starts from best, Pepto, error diffusion and fitted, the program from its
  // classic values. So `args` holds the departures from the first set and `menu_keys` those from
  // the second. The classic quality row therefore needs an option but no key for the quality, and
  // in the last row the options after --classic override parts of it.
  const struct {
    const char* what;
    std::vector<std::string> args;
    size_t setting;  // in Settings
    bool fit;
    std::vector<std::string> menu_keys;
  } cases[] = {
      {"the defaults", {}, 0, Fitted, join({best, pepto, error})},
      {"FLI at offset 5", {"-f", "fli", "--fli-offset=5"}, 2, Fitted, join({best, pepto, error})},
      {"black and white", {"-t", "bw"}, 5, Fitted, join({best, pepto, error})},
      {"grey, Colodore, ordered",
       {"-t", "grey", "--palette", "colodore", "--dither", "ordered"},
       3,
       Fitted,
       join({best, colodore, ordered})},
      {"classic quality in Pepto, unfitted",
       {"--quality", "classic", "--no-fit"},
       0,
       false,
       join({pepto, error})},
      {"best in the classic palette without dithering",
       {"--classic", "--quality=best", "--fit"},
       0,
       Fitted,
       best},
  };
  const fs::path picture = Source / "tests/fixtures/pictures/rose_rgb8.png";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const Setting& setting = Settings[c.setting];
    const fs::path folder = root_ / ("case" + std::to_string(i));
    // The converter works in the case's folder and the program one level below. The two files of
    // the same name stay apart, and the program's folder holds just one picture.
    fs::create_directories(folder / "program");
    fs::copy_file(picture, folder / "program/rose_rgb8.png");
    fs::copy_file(picture, folder / "rose_rgb8.png");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "rose_rgb8.png"});
    const RunResult converted = Convert(args, folder);
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    const RunResult run = SaveInProgram(folder / "program", setting, c.fit, c.menu_keys);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string output = std::string("rose_rgb8") + setting.extension;
    const std::string saved = ReadAll(folder / "program" / output);
    ASSERT_FALSE(saved.empty()) << "the program saved no " << output;
    EXPECT_TRUE(saved == ReadAll(folder / output)) << output << " differs from Save's";
  }
}

TEST_F(BatchConvertTest, ItsBmpsOfCommodorePicturesAreThoseConvToPcWrites) {
  // Some samples appear twice, under a name with the kind's other extension. The stems are all
  // different, so none of the BMPs in the shared output folder needs a number added to its name.
  const struct {
    const char* sample;
    const char* name;  // as it is given to both
    int entry;
  } cases[] = {
      {"samples/SUNSET.KOA", "SUNSET.KOA", 1}, {"samples/SUNSET.KOA", "dusk.kla", 1},
      {"samples/TILES.PIC", "TILES.PIC", 2},   {"samples/SUNSET.FLI", "EVENING.FLI", 3},
      {"samples/RINGS.HIR", "RINGS.HIR", 4},   {"samples/RINGS.HIR", "circles.hbm", 4},
  };
  fs::create_directory(root_ / "batch");
  // In the program's own colours, as Conv. to PC writes them by default.
  std::vector<std::string> args = {"--classic", "-o", "batch"};
  for (const auto& c : cases) {
    // The folder has the file's own name, which gives arguments such as "dusk.kla/dusk.kla" and
    // leaves the program a single file to list.
    fs::create_directory(root_ / c.name);
    fs::copy_file(Source / c.sample, root_ / c.name / c.name);
    args.push_back(std::string(c.name) + "/" + c.name);
  }
  const RunResult converted = Convert(args, root_);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = ConvToPcInProgram(root_ / c.name, c.entry);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The extension is written in capitals whatever the input's case: "dusk.kla" becomes
    // "dusk.BMP".
    const std::string bmp = Stem(c.name) + ".BMP";
    const std::string written = ReadAll(root_ / c.name / bmp);
    ASSERT_FALSE(written.empty()) << "the program wrote no " << bmp;
    EXPECT_TRUE(written == ReadAll(root_ / "batch" / bmp)) << bmp << " differs from Conv. to PC's";
  }
}

TEST_F(BatchConvertTest, AnExistingOutputIsKeptUnlessForceIsGivenThenReplacedUnderItsName) {
  fs::copy_file(Source / "samples/SUNSET.BMP", root_ / "SUNSET.BMP");
  fs::create_directory(root_ / "fresh");
  // Converted into another folder first, as the reference for what the forced run has to write
  // later.
  ASSERT_EQ(Convert({"-o", "fresh", "SUNSET.BMP"}, root_).exit_code, 0);
  // The existing name differs from the planned SUNSET.KOA only in case and must still count as the
  // same file.
  std::ofstream(root_ / "sunset.koa") << "the user's own file";

  RunResult run = Convert({"SUNSET.BMP"}, root_);
  EXPECT_EQ(run.exit_code, 0) << "a kept file is no failure";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "mirvolt-convert: sunset.koa exists, kept (--force replaces it)\n");
  EXPECT_EQ(ReadAll(root_ / "sunset.koa"), "the user's own file");
  // A file in capitals would mean that the converter had missed the existing one and written a
  // second beside it.
  EXPECT_FALSE(fs::exists(root_ / "SUNSET.KOA"));

  run = Convert({"-q", "SUNSET.BMP"}, root_);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "") << "quiet";

  // Forcing replaces the content but keeps the spelling found on disk, and the printed name is
  // that spelling.
  run = Convert({"--force", "SUNSET.BMP"}, root_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "sunset.koa\n");
  EXPECT_EQ(ReadAll(root_ / "sunset.koa"), ReadAll(root_ / "fresh/SUNSET.KOA"));
  EXPECT_FALSE(fs::exists(root_ / "SUNSET.KOA"));
  // The exact count would also show a temporary file left beside the output.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 5)
      << "SUNSET.BMP, sunset.koa, fresh, tmp and logs only";
}

TEST_F(BatchConvertTest, AFolderInTheWayIsRefusedAndForceReplacesAFileThatAppearedMeanwhile) {
  fs::copy_file(Source / "samples/TILES.BMP", root_ / "TILES.BMP");
  fs::create_directory(root_ / "TILES.KOA");
  // Neither option changes the outcome: --quiet silences the note about a kept file but not a
  // refusal, and --force never removes a folder.
  for (const char* force : {"--quiet", "--force"}) {
    SCOPED_TRACE(force);
    const RunResult run = Convert({force, "TILES.BMP"}, root_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mirvolt-convert: TILES.BMP: TILES.KOA is a folder\n");
    EXPECT_TRUE(fs::is_directory(root_ / "TILES.KOA"));
  }

  // Outputs that appear after the run has planned its work, while its
  // first pictures convert: a file is replaced, a folder refused.
  constexpr int Count = 200;
  // With a single job the pictures convert in the order given, so p198 and p199 come last. That
  // leaves the time of nearly 200 conversions to put things in their way.
  std::vector<std::string> args = {"-j", "1", "--force", "-o", "out"};
  for (int i = 0; i < Count; ++i) {
    args.push_back("p" + std::to_string(i) + ".bmp");
    fs::copy_file(Source / "samples/TILES.BMP", root_ / args.back());
  }
  fs::create_directory(root_ / "out");
  const pid_t pid = Start(args, "meanwhile");
  while (fs::is_empty(root_ / "out")) ::usleep(100);
  // The loop above has returned as soon as the first output showed up, so the plan was made while
  // neither of these two names existed. What happens to them is decided at the moment of writing.
  std::ofstream(root_ / "out/p199.KOA") << "another run's file";
  fs::create_directory(root_ / "out/p198.KOA");
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The folder costs the run its zero status, while the log holds a single line: the replaced file
  // is not reported.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadAll(logs_ / "meanwhile"), "mirvolt-convert: p198.bmp: out/p198.KOA is a folder\n");
  // The inputs are copies of one picture, so p0.KOA shows what p199.KOA has to hold.
  EXPECT_TRUE(ReadAll(root_ / "out/p199.KOA") == ReadAll(root_ / "out/p0.KOA"))
      << "the file that appeared is not replaced";
}

TEST_F(BatchConvertTest, ARefusedPictureDoesNotStopTheOthersAndEachIsNamedWithTheReason) {
  fs::copy_file(Source / "samples/SUNSET.BMP", root_ / "first.bmp");
  fs::copy_file(Source / "samples/TILES.BMP", root_ / "last.bmp");
  std::ofstream(root_ / "text.bmp") << "plain text, no picture";
  std::ofstream(root_ / "notes.txt") << "notes";
  // The reader's own reason, as the program's box gives it.
  const BmpResult reason = OpenBmpFile((root_ / "text.bmp").string());
  // The picture is closed again at once; only the result with its error text is needed further
  // down.
  CloseBmpPicture();
  ASSERT_FALSE(reason.ok());

  // With four jobs the pictures may finish in another order, yet the same output is expected as
  // with one: names and messages follow the order of the arguments.
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    // --force is needed because the second pass finds the outputs of the first. Three of the five
    // names fail for different reasons: unreadable content, no such file and an unsupported
    // extension.
    const RunResult run = Convert(
        {"-j", jobs, "--force", "first.bmp", "text.bmp", "gone.bmp", "notes.txt", "last.bmp"},
        root_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "first.KOA\nlast.KOA\n");
    EXPECT_EQ(run.err,
              "mirvolt-convert: text.bmp: Cannot load text.bmp: " + reason.error +
                  "\n"
                  "mirvolt-convert: gone.bmp: Cannot load gone.bmp: No such file or directory\n"
                  "mirvolt-convert: notes.txt: not a picture this program reads: .BMP .PNG .JPG "
                  ".JPEG .GIF, or .KOA .KLA .PIC .OCP .MPIC .FLI .HIR .HBM\n");
    EXPECT_EQ(ReadAll(root_ / "first.KOA").size(), 10003u);
    EXPECT_EQ(ReadAll(root_ / "last.KOA").size(), 10003u);
  }
  EXPECT_FALSE(fs::exists(root_ / "text.KOA"));
  // Refused pictures must give up their scratch folders just as converted ones do.
  EXPECT_TRUE(fs::is_empty(tmp_)) << "every scratch folder is gone";
}

TEST_F(BatchConvertTest, ControlCharactersInNamesReachTheTerminalEscaped) {
  // Holds an escape sequence, a tab and a letter of two UTF-8 bytes. The first two must come out
  // as \033 and \t, while the letter passes unchanged, so the escaping may not simply replace each
  // byte above 127.
  const std::string red = "\x1B[31mred\tcaf\xC3\xA9";
  fs::copy_file(Source / "samples/TILES.BMP", root_ / (red + ".bmp"));
  const std::string title = "\x1B]0;owned\a";
  std::ofstream(root_ / (title + ".txt")) << "text";
  // A folder under the output's name makes the converter report this picture, so that its name
  // appears inside an error message.
  fs::create_directory(root_ / (title + ".KOA"));
  fs::copy_file(Source / "samples/TILES.BMP", root_ / (title + ".bmp"));

  RunResult run = Convert({red + ".bmp", title + ".txt", title + ".bmp"}, root_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "\\033[31mred\\tcaf\xC3\xA9.KOA\n");
  EXPECT_EQ(run.err,
            "mirvolt-convert: \\033]0;owned\\007.txt: not a picture this program reads: .BMP .PNG "
            ".JPG .JPEG .GIF, or .KOA .KLA .PIC .OCP .MPIC .FLI .HIR .HBM\n"
            "mirvolt-convert: \\033]0;owned\\007.bmp: \\033]0;owned\\007.KOA is a folder\n");
  // Only the printed text is escaped. The file on disk keeps the raw characters of the input's
  // name.
  EXPECT_TRUE(fs::exists(root_ / (red + ".KOA")));

  // Text from an option is echoed in a message as well and has to take the same way as a file
  // name.
  run = Convert({"-t", "\x1B[2J", red + ".bmp"}, root_);
  EXPECT_EQ(run.exit_code, 2);
  // Only the first line is compared, which leaves the message free to be followed by further help.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "mirvolt-convert: unknown treatment '\\033[2J' (color, grey or bw)");
}

TEST_F(BatchConvertTest, CommodorePicturesBecomeBmpsOfTheViewerFrameAndAWrongSizeIsRefused) {
  fs::copy_file(Source / "samples/SUNSET.BMP", root_ / "SUNSET.BMP");
  // One run for each kind leaves SUNSET.KOA, SUNSET.FLI and SUNSET.HIR, the inputs for the rest of
  // the test. The options are given with their value attached, which the parser has to accept too.
  for (const char* format : {"-fkoala", "-ffli", "-tbw"})
    ASSERT_EQ(Convert({"-q", format, "SUNSET.BMP"}, root_).exit_code, 0) << format;
  // A Koala file cut short, and one of the size of none of the kinds.
  const std::string koala = ReadAll(root_ / "SUNSET.KOA");
  std::ofstream(root_ / "short.koa", std::ios::binary) << koala.substr(0, 9000);
  // These 10,003 bytes are a proper Koala size but not a hires one: the extension chooses the
  // kind, and the size is then held against that kind alone.
  std::ofstream(root_ / "odd.hbm", std::ios::binary) << koala;
  fs::create_directory(root_ / "pc");

  const RunResult run = Convert(
      {"-o", "pc", "short.koa", "SUNSET.KOA", "odd.hbm", "sunset.fli", "SUNSET.HIR"}, root_);
  EXPECT_EQ(run.exit_code, 1);
  // The names count as equal regardless of case, so the second is numbered although it is spelt in
  // small letters. "sunset.fli" also finds SUNSET.FLI on disk, and the output follows the spelling
  // that was given.
  EXPECT_EQ(run.out, "pc/SUNSET.BMP\npc/sunset-1.BMP\npc/SUNSET-2.BMP\n")
      << "one output name for three inputs: numbered in the order given";
  EXPECT_EQ(run.err,
            "mirvolt-convert: short.koa: Cannot show short.koa: No GFX files selected: 9000 bytes "
            "is no size of a Koala picture\n"
            "mirvolt-convert: odd.hbm: Cannot show odd.hbm: No GFX files selected: 10003 bytes is "
            "no size of a hires picture\n");

  // Each kind on its own: multicolour pictures are written one BMP pixel
  // per multicolour pixel, hires ones pixel for pixel.
  const struct {
    const char* input;
    int32_t width;
  } kinds[] = {{"SUNSET.KOA", 160}, {"SUNSET.FLI", 160}, {"SUNSET.HIR", 320}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.input);
    // A folder for each input keeps the output name at SUNSET.BMP, without a number.
    const fs::path folder = root_ / (std::string("one-") + kind.input);
    fs::create_directory(folder);
    const RunResult one = Convert({"-o", folder.string(), kind.input}, root_);
    EXPECT_EQ(one.exit_code, 0) << one.err;
    const BmpResult read = OpenBmpFile((folder / "SUNSET.BMP").string());
    ASSERT_TRUE(read.ok()) << read.error;
    // OpenBmpFile leaves the header in the global BmpInfo, so it must be read before the picture
    // is closed and the next one opened.
    EXPECT_EQ(BmpInfo.width, kind.width);
    EXPECT_EQ(BmpInfo.height, 200);
    EXPECT_EQ(BmpInfo.bitsPerPixel, 8);
    CloseBmpPicture();
  }
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(BatchConvertTest, AMulticolourPictureMadeAPcPictureFitsAsItShowsUnfitted) {
  // The 160 x 200 BMP of a multicolour picture says its pixels are twice as
  // wide as high: fitted, it fills the panel as it does at its own size, so
  // both conversions of it are the same.
  fs::copy_file(Source / "samples/SUNSET.KOA", root_ / "SUNSET.KOA");
  for (const char* folder : {"pc", "plain", "fitted"}) fs::create_directory(root_ / folder);
  // The BMP written here is the input of both conversions that follow, so this run has to come
  // first and succeed.
  ASSERT_EQ(Convert({"-q", "-o", "pc", "SUNSET.KOA"}, root_).exit_code, 0);
  ASSERT_EQ(Convert({"-q", "-o", "plain", "pc/SUNSET.BMP"}, root_).exit_code, 0);
  ASSERT_EQ(Convert({"-q", "--fit", "-o", "fitted", "pc/SUNSET.BMP"}, root_).exit_code, 0);
  EXPECT_EQ(ReadAll(root_ / "fitted/SUNSET.KOA"), ReadAll(root_ / "plain/SUNSET.KOA"));
}

TEST_F(BatchConvertTest, AJpegThatNeedsMoreMemoryThanThereIsIsRefusedInPlainWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  if (!test_support::HaveCjpeg()) GTEST_SKIP() << "cjpeg is not installed";
  // Without subsampling each of the three components has 100 million coefficients of 2 bytes,
  // which makes 600 MB. A progressive file spreads them over several scans, so they have to be
  // held in memory together.
  ASSERT_TRUE(test_support::WriteFlatJpeg(root_ / "big.jpg", 10000, 10000,
                                          "-progressive -sample 1x1", 40, 160, 40));
  // 400 MB of address space: less than the picture's 600 MB of coefficients.
  const RunResult run =
      Shell("prlimit --as=400000000: " + Quoted(MIRVOLT_CONVERT_EXE) + " big.jpg", root_);
  // A status of 1 and a message show that the failed allocation was handled as a refused picture
  // and did not end the process.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "mirvolt-convert: big.jpg: Cannot load big.jpg: JPEG: not enough memory to read this "
            "10000 x 10000 picture (progressive)\n");
}

TEST_F(BatchConvertTest, AWrongSizeIsNamedInGoodEnglish) {
  // One byte and two bytes are no size of either kind, and they are the two counts where singular
  // and plural part. The second message also needs "an" before FLI.
  std::ofstream(root_ / "one.pic", std::ios::binary) << 'x';
  std::ofstream(root_ / "two.fli", std::ios::binary) << "xy";
  const RunResult run = Convert({"one.pic", "two.fli"}, root_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "mirvolt-convert: one.pic: Cannot show one.pic: No GFX files selected: 1 byte is no "
            "size of an Advanced Art Studio picture\n"
            "mirvolt-convert: two.fli: Cannot show two.fli: No GFX files selected: 2 bytes is no "
            "size of an FLI picture\n");
}

TEST_F(BatchConvertTest, AFileSizeLimitRefusesTheOutputAndLeavesNothingBehind) {
  fs::copy_file(Source / "samples/SUNSET.BMP", root_ / "SUNSET.BMP");
  // The scratch files (8,000 bytes at most) fit under the limit, the Koala
  // file (10,003 bytes) does not.
  const RunResult run =
      Shell("prlimit --fsize=9000: " + Quoted(MIRVOLT_CONVERT_EXE) + " SUNSET.BMP", root_);
  // Writing past the limit raises SIGXFSZ, which by default ends a process. The plain status 1 and
  // the message thus show that the run lived on to report the failed write.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "mirvolt-convert: SUNSET.BMP: Cannot write SUNSET.KOA: File too large\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root_)) left.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  // "logs" and "tmp" belong to the fixture. Anything else beside the input would be a partial or
  // temporary file.
  EXPECT_EQ(left, (std::vector<std::string>{"SUNSET.BMP", "logs", "tmp"}));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(BatchConvertTest, ExitStatusIsTwoForABadCommandLineAndNothingIsWritten) {
  fs::copy_file(Source / "samples/SUNSET.BMP", root_ / "SUNSET.BMP");
  // The offset 25 is the first value above the range. The two -o rows differ in depth: in one the
  // target itself is a file, in the other a file stands where a parent folder should be.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string first_err_line;
  } cases[] = {
      {{}, 2, "mirvolt-convert: no pictures given"},
      {{"-t", "sepia", "SUNSET.BMP"},
       2,
       "mirvolt-convert: unknown treatment 'sepia' (color, grey or bw)"},
      {{"--fli-offset", "25", "SUNSET.BMP"},
       2,
       "mirvolt-convert: FLI offset '25' is not a number from 0 to 24"},
      {{"-o", "SUNSET.BMP", "SUNSET.BMP"},
       2,
       "mirvolt-convert: cannot write into SUNSET.BMP: Not a directory"},
      {{"-o", "SUNSET.BMP/out", "SUNSET.BMP"},
       2,
       "mirvolt-convert: cannot write into SUNSET.BMP/out: Not a directory"},
      {{"--bogus", "SUNSET.BMP"}, 2, "mirvolt-convert: unknown option --bogus"},
      {{"--dither", "random", "SUNSET.BMP"},
       2,
       "mirvolt-convert: unknown dithering 'random' (none, ordered or error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The converter's standard output has to stay empty for each bad command line, so that a
    // script reading it takes no message for a file name.
    const RunResult run = Convert(c.args, root_);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_err_line);
  }
  // Checked once after the loop: had one of the bad command lines converted SUNSET.BMP before
  // failing, its output would still be here.
  EXPECT_FALSE(fs::exists(root_ / "SUNSET.KOA"));

  // A missing output folder is made, with the folders above it.
  const RunResult made = Convert({"-q", "-o", "new/pc", "SUNSET.BMP"}, root_);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(fs::file_size(root_ / "new/pc/SUNSET.KOA"), 10003u);

  const RunResult help = Convert({"--help"}, root_);
  EXPECT_EQ(help.exit_code, 0);
  // rfind with position 0 can match at the very start only, so this asks whether the text begins
  // with the word.
  EXPECT_EQ(help.out.rfind("Usage: mirvolt-convert", 0), 0u);
  const RunResult version = Convert({"--version"}, root_);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("mirvolt-convert ", 0), 0u);
}

TEST_F(BatchConvertTest, ManyRunsSideBySideNeverTouchOneAnother) {
  // Each run converts the same pictures under its own treatment into its
  // own folder; run alone first for the reference.
  const char* treatments[] = {"color", "grey", "bw"};
  // With three treatments this makes 12 processes at the same time, each with two workers and all
  // under one TMPDIR, where their scratch folders could collide.
  constexpr int RunsPerTreatment = 4;
  std::vector<std::string> inputs;
  for (const char* picture : Pictures) {
    fs::copy_file(Source / picture, root_ / fs::path(picture).filename());
    inputs.push_back(fs::path(picture).filename().string());
  }
  // Treatment, then file name, then the file's bytes.
  std::map<std::string, std::map<std::string, std::string>> reference;
  for (const char* treatment : treatments) {
    const fs::path folder = root_ / (std::string("alone-") + treatment);
    fs::create_directory(folder);
    std::vector<std::string> args = {"-q", "-t", treatment, "-o", folder.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(Convert(args, root_).exit_code, 0);
    for (const auto& entry : fs::directory_iterator(folder))
      reference[treatment][entry.path().filename().string()] = ReadAll(entry.path());
    // Each input must have made exactly one output, or the reference would be too small to show a
    // loss in the later runs.
    ASSERT_EQ(reference[treatment].size(), inputs.size());
  }

  // Builds one shell line that starts each run in the background and gathers the process ids.
  // Waiting for each id in turn returns that run's own status, while a plain wait would return 0
  // even after a failure.
  std::string command = "status=0";
  for (int run = 0; run < RunsPerTreatment; ++run) {
    for (const char* treatment : treatments) {
      const std::string folder = "side-" + std::to_string(run) + "-" + treatment;
      fs::create_directory(root_ / folder);
      command += "; " + Quoted(MIRVOLT_CONVERT_EXE) + " -q -j 2 -t " + treatment + " -o " + folder;
      for (const auto& input : inputs) command += " " + input;
      command += " & pids=\"$pids $!\"";
    }
  }
  command += "; for p in $pids; do wait $p || status=1; done; exit $status";
  // The sh -c makes the sequence a single command, so TMPDIR and the log redirections cover the
  // background runs too.
  const RunResult all = Shell("sh -c " + Quoted(command), root_);
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.err, "");
  for (int run = 0; run < RunsPerTreatment; ++run) {
    for (const char* treatment : treatments) {
      const fs::path folder = root_ / ("side-" + std::to_string(run) + "-" + treatment);
      std::map<std::string, std::string> files;
      for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadAll(entry.path());
      // Comparing whole maps covers names and bytes at once, so an extra file, such as a temporary
      // one, fails as well as a changed one.
      EXPECT_TRUE(files == reference[treatment]) << folder;
    }
  }
  EXPECT_TRUE(fs::is_empty(tmp_)) << "every scratch folder is gone";
}

TEST_F(BatchConvertTest, AnInterruptedRunFinishesTheConversionsUnderWayAndNamesTheRest) {
  // The run must still be busy when the signal arrives. With too few pictures it could finish
  // first, and no picture would be left to name.
  constexpr int Count = 300;
  std::vector<std::string> names;
  for (int i = 0; i < Count; ++i) {
    names.push_back("p" + std::to_string(i) + ".bmp");
    fs::copy_file(Source / "samples/TILES.BMP", root_ / names.back());
  }
  // In this process alone, and shared among workers; a closed terminal
  // (hang-up) and Ctrl-\ (quit) stop it as Ctrl-C and a plain kill do,
  // with the status --help names.
  const std::string help = Convert({"--help"}, root_).out;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    // A signal's status is 128 plus its number: 143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP
    // and 131 for SIGQUIT.
    EXPECT_NE(help.find(std::to_string(128 + signal_number)), std::string::npos)
        << strsignal(signal_number) << " is not in --help:\n"
        << help;
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + ", -j " + jobs);
      // Signal and job count are both in the name, so each round begins with an empty folder,
      // which Interrupt relies on to notice the first file.
      const fs::path out = root_ / ("out" + std::to_string(signal_number) + "-" + jobs);
      fs::create_directory(out);
      std::vector<std::string> args = {"-j", jobs, "-o", out.string()};
      args.insert(args.end(), names.begin(), names.end());
      Interrupt(args, out, Count, signal_number);
      EXPECT_TRUE(fs::is_empty(tmp_)) << "every scratch folder is gone";
    }
  }
}

// Returns without waiting, so the caller can act while the converter works and has to collect it
// with waitpid. The arguments are taken by value because execv needs writable strings, which the
// child's copy provides.
pid_t BatchConvertTest::Start(std::vector<std::string> args, const std::string& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child leaves through _exit, so it never returns into the test framework or runs the
    // parent's exit handlers. 127 is the shell's own status for a command that could not be
    // started.
    if (::chdir(root_.c_str()) != 0 || ::setenv("TMPDIR", tmp_.c_str(), 1) != 0) ::_exit(127);
    const int quiet = ::open("/dev/null", O_WRONLY);
    const int err = ::open((logs_ / log).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The vector holds pointers into `exe` and `args`, which must therefore stay alive and
    // unchanged up to execv. The null pointer marks the end of the list.
    std::vector<char*> argv;
    std::string exe = MIRVOLT_CONVERT_EXE;
    argv.push_back(exe.data());
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Needs an empty `out` at the start, because the first entry there is the sign that the run is
// under way. A failed ASSERT here returns from this function only, and the caller's loops go on.
void BatchConvertTest::Interrupt(std::vector<std::string> args, const fs::path& out, int count,
                                 int signal_number) {
  const pid_t pid = Start(std::move(args), "interrupted");
  // Once the first picture is written, the run is asked to stop.
  while (fs::is_empty(out)) ::usleep(200);
  ::kill(pid, signal_number);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The run has to exit by itself with the status. A process that the signal ended would leave
  // half-written files and its scratch folders behind.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);

  int written = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    // The names of temporary files begin with a dot; none may be left once the run has ended.
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " is a temporary file";
    // A conversion that was under way at the signal is finished, so each file has the full size of
    // a Koala picture.
    EXPECT_EQ(fs::file_size(entry.path()), 10003u) << entry.path() << " is whole";
    ++written;
  }
  std::istringstream lines(ReadAll(logs_ / "interrupted"));
  int not_converted = 0;
  for (std::string line; std::getline(lines, line);) {
    // The log may hold nothing but these lines, so each line stands for one picture and can simply
    // be counted.
    EXPECT_NE(line.find(": not converted: interrupted"), std::string::npos) << line;
    ++not_converted;
  }
  // Fails when the run was through before the signal came, in which case the test would have
  // proved nothing about interruption.
  EXPECT_GT(not_converted, 0);
  // No picture may be lost or counted twice: with 300 inputs and 12 files written, exactly 288
  // have to be named.
  EXPECT_EQ(written + not_converted, count);
}

// Runs the converter with standard error on a terminal of its own; what the
// terminal showed.
std::string OnTerminal(const std::vector<std::string>& args, const fs::path& folder, int& status) {
  int terminal = -1;
  // forkpty gives the child the terminal as input, output and error together, so the returned text
  // holds the printed file names as well as the progress line.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    std::string exe = MIRVOLT_CONVERT_EXE;
    argv.push_back(exe.data());
    // execv wants writable strings and `args` is const, so the child points into a copy of its
    // own.
    std::vector<std::string> copies = args;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  // Reads until the child's side is closed, which Linux reports as an error instead of an end of
  // file; both end the loop. The child is waited for only afterwards, since it could block on a
  // full terminal buffer that nobody empties.
  for (;;) {
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<size_t>(got));
  }
  ::close(terminal);
  ::waitpid(pid, &status, 0);
  return shown;
}

TEST_F(BatchConvertTest, AProgressLineShowsOnATerminalWhileSeveralPicturesConvert) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
    fs::copy_file(Source / "samples/TILES.BMP", root_ / name);
  int status = -1;
  const std::string several = OnTerminal({"a.bmp", "b.bmp", "c.bmp"}, root_, status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(several.find("3 of 3 done"), std::string::npos) << several;
  // The progress line is wiped before each line and at the end.
  EXPECT_NE(several.find("\r\033[K"), std::string::npos);
  // Carriage return, escape, "[" and "K" are the four characters that move to the start of the
  // line and erase it, so nothing of the progress stays on the screen.
  EXPECT_EQ(several.substr(several.size() - 4), "\r\033[K");

  // --force is needed because the outputs of the first run are there. A single picture converts
  // without a progress line.
  const std::string one = OnTerminal({"--force", "a.bmp"}, root_, status);
  EXPECT_EQ(one.find("done"), std::string::npos) << one;
  // Nothing at all may appear, so -q also leaves out the names of the files written.
  const std::string quiet = OnTerminal({"-q", "--force", "a.bmp", "b.bmp"}, root_, status);
  EXPECT_EQ(quiet, "");

  // Not on a terminal: the lines alone.
  const RunResult piped = Convert({"--force", "a.bmp", "b.bmp", "c.bmp"}, root_);
  // Without a terminal the names arrive alone, so a pipe gets no control characters.
  EXPECT_EQ(piped.out, "a.KOA\nb.KOA\nc.KOA\n");
  EXPECT_EQ(piped.err, "");
}

TEST_F(BatchConvertTest, TheReadmesGnuParallelCommandConvertsACollectionAsOneRunDoes) {
  // The README's command for a shared folder, with this machine alone for
  // the host list and two jobs at once.
  const std::string readme = ReadAll(Source / "README.md");
  // The command is looked up by a fragment in its middle. The line is then cut out between the
  // line break before the fragment and the one after it.
  const size_t at = readme.find("| parallel -n 64 --sshlogin ");
  ASSERT_NE(at, std::string::npos) << "the README gives no parallel command";
  const size_t start = readme.rfind('\n', at) + 1;
  std::string command = readme.substr(start, readme.find('\n', at) - start);
  const std::string hosts = "15/alpha,15/beta,:";
  const size_t hosts_at = command.find(hosts);
  // The README's host list is searched for literally, so a change to it there has to be made here
  // too.
  ASSERT_NE(hosts_at, std::string::npos) << command;
  // In GNU parallel ":" stands for the local machine and the number before the slash for the jobs
  // on it, so no remote login takes place.
  command.replace(hosts_at, hosts.size(), "2/:");
  // The pictures are a handful, so each job takes two of them.
  command.replace(command.find("-n 64"), 5, "-n 2");
  while (!command.empty() && command.front() == ' ') command.erase(0, 1);
  ASSERT_EQ(std::system("command -v parallel > /dev/null"), 0)
      << "GNU parallel is not installed (scripts/install-deps.sh installs it)";

  // Both folders get the same pictures, one for the command from the README and one for a single
  // run, so that their full contents can be compared.
  for (const char* folder : {"spread", "alone"}) {
    fs::create_directory(root_ / folder);
    for (const char* picture : Pictures)
      fs::copy_file(Source / picture, root_ / folder / fs::path(picture).filename());
  }
  // The command calls the converter by its bare name, so the folder of the built executable goes
  // to the front of PATH.
  const std::string path = fs::path(MIRVOLT_CONVERT_EXE).parent_path().string();
  const RunResult spread = Shell("PATH=" + Quoted(path) + ":\"$PATH\" sh -c " +
                                     Quoted(std::string("ls *.BMP *.bmp *.png *.jpg | ") +
                                            command.substr(command.find("parallel"))),
                                 root_ / "spread");
  // Only the part from "parallel" on is run, with an ls of these pictures in front in place of the
  // README's own listing. Seven pictures at two a job make four jobs, the last with a single
  // picture.
  ASSERT_EQ(spread.exit_code, 0) << command << "\n" << spread.err;
  EXPECT_EQ(spread.err, "");
  std::vector<std::string> all;
  for (const char* picture : Pictures) all.push_back(fs::path(picture).filename().string());
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), all.begin(), all.end());
  ASSERT_EQ(Convert(args, root_ / "alone").exit_code, 0);

  // Reads inputs and outputs alike, so an input altered by a run would show up too.
  auto listing = [&](const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
  };
  const auto alone = listing(root_ / "alone");
  // Seven inputs and seven outputs make 14 files. The count makes sure that the single run
  // converted each picture before its folder serves as the reference.
  EXPECT_EQ(alone.size(), 2 * all.size());
  EXPECT_TRUE(listing(root_ / "spread") == alone);
}

}  // namespace
}  // namespace mirvolt
