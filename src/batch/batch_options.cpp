/*
 * Turns the words of a command line into a CommandLine: the settings and inputs of a run, a
 * request for the help or version text, or a usage error with its sentence. Each option is looked
 * up in one table by its short or long name, and the entry found says whether it is a flag,
 * carried out by TakeFlag, or needs a value, which TakeValue checks and stores. Options are
 * applied from left to right to the same BatchOptions, so a later one overrides an earlier one.
 * The first bad word ends the parsing, while the checks of options against each other wait until
 * every word is read. The help and version texts are returned as strings.
 */
#include "batch/batch_options.h"

#include <charconv>
#include <optional>

#include "convert/fli.h"

namespace mirvolt {
namespace {

// Largest worker count accepted; more processes than this only cost memory.
constexpr int MaxJobs = 256;

// The value has the type of the mode and format settings, so a match is stored without a
// conversion.
struct Named {
  std::string_view name;
  uint8_t value;
};

// The treatments by the names people type for them.
constexpr Named Treatments[] = {
    {"color", ModeColour},   {"colour", ModeColour}, {"grey", ModeGreyScale},
    {"gray", ModeGreyScale}, {"bw", ModeBlackWhite},
};
constexpr Named Formats[] = {{"koala", FormatMultiColour}, {"fli", FormatFli}};

// The match is exact, letter case included: "grey" is found, "Grey" is not.
std::optional<uint8_t> Lookup(std::span<const Named> table, std::string_view name) {
  for (const auto& entry : table)
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

// Accepts a word only when all of it is one decimal number that fits an int. A minus sign is read,
// so callers must check the lower bound themselves; a plus sign or a leading space is refused.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer catches trailing text: "12x" parses as 12 but stops at the x, so it is
  // refused. A number too large for an int, such as 99999999999, sets the error code instead.
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

// The options that take a value, by both their names.
enum class Valued { None, Treatment, Format, FliOffset, Output, Jobs, Dither, Disk, Seconds, Quality, Palette };

// One option under both its names. Valued::None marks a flag; any other value names the case of
// TakeValue that reads the option's word.
struct OptionName {
  char short_name;  // 0 when there is none
  std::string_view long_name;
  Valued valued;
};

// A new entry needs its counterpart: a flag needs a line in TakeFlag, without which it is accepted
// and does nothing, and an option with a value needs a case in TakeValue. The text in UsageText is
// separate and must be extended by hand.
constexpr OptionName Options[] = {
    {'t', "treatment", Valued::Treatment}, {'f', "format", Valued::Format},
    {0, "fli-offset", Valued::FliOffset},  {'o', "output", Valued::Output},
    {'j', "jobs", Valued::Jobs},           {0, "force", Valued::None},
    {0, "fit", Valued::None},              {0, "dither", Valued::Dither},
    {'q', "quiet", Valued::None},          {'h', "help", Valued::None},
    {0, "version", Valued::None},          {0, "prg", Valued::None},
    {0, "d64", Valued::Disk},              {0, "seconds", Valued::Seconds},
    {0, "quality", Valued::Quality},       {0, "palette", Valued::Palette},
    {0, "no-fit", Valued::None},           {0, "classic", Valued::None},
};

// A table type of its own, because the value is a scoped enumeration and does not convert to the
// uint8_t that Named holds.
struct NamedQuality {
  std::string_view name;
  ConversionQuality value;
};
constexpr NamedQuality Qualities[] = {{"classic", ConversionQuality::Classic},
                                      {"best", ConversionQuality::Best}};
struct NamedPalette {
  std::string_view name;
  PaletteName value;
};
constexpr NamedPalette Palettes[] = {{"classic", PaletteName::Classic},
                                     {"pepto", PaletteName::Pepto},
                                     {"colodore", PaletteName::Colodore}};

// The pointer returned here and by FindLong points into the constant table, so it stays valid and
// nobody frees it; null means there is no such option.
const OptionName* FindShort(char name) {
  for (const auto& option : Options)
    if (option.short_name == name) return &option;
  return nullptr;
}

// Whole names only: an abbreviation such as "--out" is not taken for "--output".
const OptionName* FindLong(std::string_view name) {
  for (const auto& option : Options)
    if (option.long_name == name) return &option;
  return nullptr;
}

// Takes the value of one option into `options`; a sentence when it is bad.
std::string TakeValue(Valued valued, std::string_view value, BatchOptions& options) {
  // Each case writes its setting only after the value has passed its check, and returns an empty
  // string for success. The limits and choices quoted in the sentences are plain text, so they
  // must be changed together with the tables and constants they describe.
  switch (valued) {
    case Valued::Treatment:
      if (const auto mode = Lookup(Treatments, value)) {
        options.mode = *mode;
        return {};
      }
      return "unknown treatment '" + std::string(value) + "' (color, grey or bw)";
    case Valued::Format:
      if (const auto format = Lookup(Formats, value)) {
        options.format = *format;
        return {};
      }
      return "unknown format '" + std::string(value) + "' (koala or fli)";
    case Valued::FliOffset:
      if (const auto offset = WholeNumber(value);
          offset && *offset >= 0 && *offset <= FliOffsetLimit) {
        // The range check has to come before this cast: 256 would otherwise wrap to 0 and pass as
        // a valid offset.
        options.fli_offset = static_cast<uint8_t>(*offset);
        return {};
      }
      return "FLI offset '" + std::string(value) + "' is not a number from 0 to 24";
    case Valued::Output:
      // Refusing an empty name lets an empty output_directory go on meaning that the option was
      // not given. The disk name below is guarded for the same reason.
      if (value.empty()) return "the output folder has no name";
      options.output_directory = std::string(value);
      return {};
    case Valued::Jobs:
      // 0 is refused although BatchOptions uses it for one process per core; that default is had
      // by leaving the option out.
      if (const auto jobs = WholeNumber(value); jobs && *jobs >= 1 && *jobs <= MaxJobs) {
        options.jobs = *jobs;
        return {};
      }
      return "job count '" + std::string(value) + "' is not a number from 1 to 256";
    case Valued::Dither:
      if (const auto method = DitherByName(value)) {
        options.dither = *method;
        return {};
      }
      return "unknown dithering '" + std::string(value) + "' (none, ordered or error)";
    case Valued::Disk:
      if (value.empty()) return "the disk image has no name";
      options.d64 = std::string(value);
      return {};
    case Valued::Seconds:
      if (const auto seconds = WholeNumber(value); seconds && *seconds >= 0 && *seconds <= 255) {
        options.slide_seconds = *seconds;
        return {};
      }
      return "seconds '" + std::string(value) + "' is not a number from 0 to 255";
    case Valued::Quality:
      for (const auto& quality : Qualities)
        if (quality.name == value) {
          options.quality = quality.value;
          return {};
        }
      return "unknown quality '" + std::string(value) + "' (classic or best)";
    case Valued::Palette:
      for (const auto& palette : Palettes)
        if (palette.name == value) {
          options.palette = palette.value;
          return {};
        }
      return "unknown palette '" + std::string(value) + "' (classic, pepto or colodore)";
    case Valued::None:
      break;
  }
  return {};
}

// Carries out an option without a value; false when it ends the parsing
// with an answer of its own (help, version).
bool TakeFlag(const OptionName& option, CommandLine& line) {
  // Flags are told apart by their long name, which also serves the short forms: "-q" finds the
  // entry whose long name is "quiet".
  if (option.long_name == "force") line.options.force = true;
  if (option.long_name == "fit") line.options.fit = true;
  if (option.long_name == "no-fit") line.options.fit = false;
  if (option.long_name == "classic") {
    // The window program's defaults; options after it change them again.
    line.options.fit = false;
    // Only these four settings are reset; treatment, format and the rest stay as they are. Since
    // order counts, "--fit --classic" ends unfitted and "--classic --fit" ends fitted.
    line.options.quality = ConversionQuality::Classic;
    line.options.palette = PaletteName::Classic;
    line.options.dither = DitherMethod::None;
  }
  if (option.long_name == "quiet") line.options.quiet = true;
  if (option.long_name == "prg") line.options.prg = true;
  if (option.long_name == "help") line.action = CommandLine::Action::Help;
  if (option.long_name == "version") line.action = CommandLine::Action::Version;
  // The action starts as Convert and only help and version change it here, so this is false just
  // for those two.
  return line.action == CommandLine::Action::Convert;
}

// Starts from a fresh CommandLine, so the settings and inputs read before the error are not passed
// on.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty word are too short to be options and count as inputs. After "--"
    // everything does, even a second "--".
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.options.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The value of an option: the rest of this word, or the next word.
    auto value_of = [&](std::string_view rest, std::string_view shown,
                        std::string& error) -> std::optional<std::string_view> {
      // An empty `rest` means that the word held no value, which is why "--name=" has to be
      // refused before this is called.
      if (!rest.empty()) return rest;
      // Moves the outer loop's index on, so the word taken as a value is not read again as an
      // option or input. The word is taken whatever it looks like: "-o --force" names a folder
      // "--force" and does not set the flag.
      if (i + 1 < args.size()) return std::string_view(args[++i]);
      error = "option " + std::string(shown) + " needs a value";
      return std::nullopt;
    };
    std::string error;
    if (arg.starts_with("--")) {
      const std::string_view body = arg.substr(2);
      // Only the first "=" divides name from value, so "--output=a=b" gives the folder "a=b".
      // Without one, `equals` is npos and substr returns the whole body as the name.
      const size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      const OptionName* option = FindLong(name);
      if (option == nullptr) return UsageError("unknown option --" + std::string(name));
      if (option->valued == Valued::None) {
        // A flag with a value, such as "--force=no", is an error, so it cannot be mistaken for
        // switching the flag off.
        if (equals != std::string_view::npos)
          return UsageError("option --" + std::string(name) + " takes no value");
        // Help and version return at once: words after them are not checked, and no input is
        // needed. A bad word before them has already returned its error.
        if (!TakeFlag(*option, line)) return line;
        continue;
      }
      const std::string_view rest = equals == std::string_view::npos ? "" : body.substr(equals + 1);
      // Without this check "--output= a.png" would take "a.png" as the folder.
      if (equals != std::string_view::npos && rest.empty())
        return UsageError("option --" + std::string(name) + " needs a value");
      // The name is cut out of the word with its dashes, so that a message shows "--jobs" as
      // typed.
      const auto value = value_of(rest, arg.substr(0, 2 + name.size()), error);
      if (!value) return UsageError(error);
      error = TakeValue(option->valued, *value, line.options);
      if (!error.empty()) return UsageError(error);
      continue;
    }
    // A word of short options: flags may be bundled ("-q" with others), and
    // an option with a value takes the rest of the word.
    for (size_t at = 1; at < arg.size(); ++at) {
      // In "-qtgrey" the q is carried out as a flag, then t takes "grey". In "-tq" the t comes
      // first and takes "q", which is refused as an unknown treatment.
      const OptionName* option = FindShort(arg[at]);
      if (option == nullptr) return UsageError("unknown option " + std::string{'-', arg[at]});
      if (option->valued == Valued::None) {
        if (!TakeFlag(*option, line)) return line;
        continue;
      }
      const std::string shown{'-', arg[at]};
      // When the letter is the last of its word, the substring is empty and the next word is
      // taken. An "=" is not skipped here: "-t=grey" gives the value "=grey".
      const auto value = value_of(arg.substr(at + 1), shown, error);
      if (!value) return UsageError(error);
      error = TakeValue(option->valued, *value, line.options);
      if (!error.empty()) return UsageError(error);
      // The value used up the rest of the word; going on would read its letters as options.
      break;
    }
  }
  // These checks follow the loop because options and inputs may come in any order, and "--seconds
  // 5 --d64 x.d64" must pass as well as the reverse.
  if (line.options.inputs.empty()) return UsageError("no pictures given");
  if (!line.options.d64.empty() && !line.options.output_directory.empty())
    return UsageError("--d64 and --output cannot be given together: the disk is the output");
  // Tests the value and not whether the option was given, so "--seconds 0" without a disk passes.
  if (line.options.slide_seconds != 0 && line.options.d64.empty())
    return UsageError("--seconds is the time of a disk's slideshow: it needs --d64");
  return line;
}

// The defaults and ranges are written out here as text, so a change to the initial values in
// BatchOptions or to a limit in TakeValue must be repeated here.
std::string UsageText() {
  return "Usage: mirvolt-convert [OPTION]... FILE...\n"
         "Converts PC pictures (.BMP .PNG .JPG .JPEG .GIF) to Commodore 64 pictures,\n"
         "and Commodore 64 pictures\n"
         "(.KOA .KLA .PIC .OCP .MPIC .FLI .HIR .HBM) to BMP pictures, with the same\n"
         "results as MIRVOLT's Save and Conv. to PC.\n"
         "\n"
         "  -t, --treatment color|grey|bw  colour treatment (default color);\n"
         "                                 bw always gives a hires picture\n"
         "  -f, --format koala|fli         Commodore format (default koala)\n"
         "      --fli-offset N             FLI offset, 0 to 24 (default 0)\n"
         "      --quality classic|best     the program's own conversion, or the picture\n"
         "                                 nearest to the original (default best)\n"
         "      --palette classic|pepto|colodore  the Commodore colours matched against\n"
         "                                 and written (default pepto)\n"
         "      --fit, --no-fit            scale each picture to fill the picture area,\n"
         "                                 or place it as it is (default --fit)\n"
         "      --dither none|ordered|error  dithering within each cell's colours\n"
         "                                 (default error)\n"
         "      --classic                  the window program's defaults: --no-fit\n"
         "                                 --quality classic --palette classic\n"
         "                                 --dither none\n"
         "  -o, --output DIR               write into DIR (default: beside each input)\n"
         "      --force                    replace existing outputs\n"
         "  -j, --jobs N                   conversions side by side (default: one per core)\n"
         "      --prg                      write a viewer program NAME.PRG instead of\n"
         "                                 the picture file (Commodore pictures too)\n"
         "      --d64 DISK.D64             put every output of the run into one disk\n"
         "                                 image, with a slideshow first when it holds\n"
         "                                 several viewers\n"
         "      --seconds N                the slideshow's seconds per picture, 0 to\n"
         "                                 255 (default 0: until a key)\n"
         "  -q, --quiet                    no lines for written or kept files\n"
         "  -h, --help                     this text\n"
         "      --version                  the version\n"
         "\n"
         "A file whose name starts with '-' goes after '--', which ends the options:\n"
         "  mirvolt-convert -- -dark.bmp\n"
         "\n"
         "Options apply in the order given: --classic --fit is the classic conversion\n"
         "fitted.\n"
         "\n"
         "Each output takes its input's name without the extension, plus .KOA, .FLI,\n"
         ".HIR or .BMP (.PRG with --prg); when an earlier input of the run takes that name, the next\n"
         "free NAME-1, NAME-2 and so on. An existing output, in any letter case, is\n"
         "kept unless --force is given. A missing output folder is made.\n"
         "\n"
         "Exit status: 0 when every picture was converted or kept, 1 when some could\n"
         "not be, 2 for a bad command line. A stopped run finishes the conversions\n"
         "under way and ends with 128 plus the signal's number: 129 on a hang-up (the\n"
         "terminal was closed), 130 on an interrupt (Ctrl-C), 131 on quit (Ctrl-\\),\n"
         "143 on terminate (kill).\n";
}

// The version is joined to the text as neighbouring string literals, so MIRVOLT_VERSION must be
// defined as a quoted string.
std::string VersionText() { return "mirvolt-convert " MIRVOLT_VERSION "\n"; }

}  // namespace mirvolt
