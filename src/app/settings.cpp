/*
 * Keeps a group of App fields and the file selector's folder in a text file of "name = value"
 * lines. The Settings table serves both directions: SettingsText writes a line for each row, and
 * ApplySettingsText finds the row for a line and stores the parsed value through it.
 * UseSettingsFile has to come first, since it fills the shared Kept with the path, the error
 * stream and the text to compare with. KeepChangedSettings writes only when the current text
 * differs from that, and StopUsingSettingsFile empties Kept, after which nothing is written.
 */
#include "app/settings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/files.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/file_selector.h"

namespace mirvolt {
namespace {

// A value as the file spells it, and as the program holds it.
struct Choice {
  std::string_view text;
  uint8_t value;
};

// The first entry of a choice list is also what ValueText writes for a field value that matches
// none, so the order matters.
constexpr Choice Treatments[] = {
    {"color", ModeColour}, {"grey", ModeGreyScale}, {"bw", ModeBlackWhite}};
constexpr Choice Formats[] = {{"koala", FormatMultiColour}, {"fli", FormatFli}};
constexpr Choice OnOff[] = {{"off", 0}, {"on", 1}};
constexpr Choice YesNo[] = {{"no", 0}, {"yes", 1}};
// The names mirvolt-convert gives them.
constexpr Choice Qualities[] = {{"classic", static_cast<uint8_t>(ConversionQuality::Classic)},
                                {"best", static_cast<uint8_t>(ConversionQuality::Best)}};
constexpr Choice Palettes[] = {{"classic", static_cast<uint8_t>(PaletteName::Classic)},
                               {"pepto", static_cast<uint8_t>(PaletteName::Pepto)},
                               {"colodore", static_cast<uint8_t>(PaletteName::Colodore)}};
constexpr Choice Dithers[] = {{"none", static_cast<uint8_t>(DitherMethod::None)},
                              {"ordered", static_cast<uint8_t>(DitherMethod::Ordered)},
                              {"error", static_cast<uint8_t>(DitherMethod::Error)}};

// One setting: its name in the file, how its field in App is read and
// written as a number, and the values it may take: the choices, or without
// choices the whole numbers from `least` to `greatest`.
struct Setting {
  std::string_view name;
  // Plain function pointers let fields of different types share one table, each passing through
  // uint8_t.
  uint8_t (*get)();
  void (*set)(uint8_t);
  std::span<const Choice> choices;
  uint8_t least = 0;
  uint8_t greatest = 0;
};

template <auto Field>
uint8_t GetField() {
  return static_cast<uint8_t>(App.*Field);
}
template <auto Field>
void SetField(uint8_t value) {
  // App.*Field is an lvalue, so decltype yields a reference; it is stripped to cast to the field's
  // own type.
  App.*Field = static_cast<std::remove_reference_t<decltype(App.*Field)>>(value);
}
template <auto Field>
constexpr Setting Row(std::string_view name, std::span<const Choice> choices, uint8_t least = 0,
                      uint8_t greatest = 0) {
  return {name, GetField<Field>, SetField<Field>, choices, least, greatest};
}

// The rows give the order of the lines in the file. Names are matched exactly, so after a rename
// the lines in existing files are reported as unknown and skipped.
const Setting Settings[] = {
    Row<&ApplicationState::ConversionMode>("treatment", Treatments),
    Row<&ApplicationState::TargetFormat>("format", Formats),
    Row<&ApplicationState::FliOffset>("fli-offset", {}, 0, 24),
    Row<&ApplicationState::ConvertOn>("convert", OnOff),
    Row<&ApplicationState::ConvToPcFlag>("conv-to-pc", YesNo),
    Row<&ApplicationState::FitPicture>("fit-picture", YesNo),
    Row<&ApplicationState::Quality>("quality", Qualities),
    Row<&ApplicationState::Palette>("palette", Palettes),
    Row<&ApplicationState::Dither>("dither", Dithers),
};

// The folder the file selector starts in is kept after the others.
constexpr std::string_view FolderName = "folder";

std::string ValueText(const Setting& setting) {
  const uint8_t value = setting.get();
  if (setting.choices.empty()) return std::to_string(value);
  for (const Choice& choice : setting.choices)
    if (choice.value == value) return std::string(choice.text);
  return std::string(setting.choices.front().text);
}

// Leaves `value` untouched when it returns false.
bool ParseValue(const Setting& setting, std::string_view text, uint8_t& value) {
  if (setting.choices.empty()) {
    // Digits only and at most three of them, so atoi meets no sign and cannot overflow. For
    // fli-offset "024" gives 24, while "25" fails the range check below.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != text.npos)
      return false;
    const int number = std::atoi(std::string(text).c_str());
    if (number < setting.least || number > setting.greatest) return false;
    value = static_cast<uint8_t>(number);
    return true;
  }
  for (const Choice& choice : setting.choices)
    if (choice.text == text) {
      value = choice.value;
      return true;
    }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return goes too, so files with CRLF line ends read the same.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

struct SettingsFile {
  std::string path;
  std::string written;  // the text the file holds, as read or last written
  // Not owned: the stream must live until StopUsingSettingsFile or the next UseSettingsFile.
  std::ostream* err = nullptr;
  // Set after the first failed write, so that repeated failures are reported once.
  bool failure_named = false;
  // The setting as loaded, kept here because UseSettingsFile clears App.ConvertOn.
  bool convert_on = false;
};
SettingsFile Kept;

}  // namespace

// Returns an empty path, which UseSettingsFile takes as no file, when neither variable holds an
// absolute one.
std::string DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative name is not to be used, as the base directory rules say.
  if (config && config[0] == '/') return std::string(config) + "/mirvolt/settings";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/mirvolt/settings";
  return {};
}

// Also serves as the fingerprint for detecting changes, so it must depend on nothing but the
// settings.
std::string SettingsText() {
  std::string text;
  for (const Setting& setting : Settings)
    text.append(setting.name).append(" = ").append(ValueText(setting)).append("\n");
  if (SelectorFolderChosen())
    text.append(FolderName).append(" = ").append(SelectorFolder()).append("\n");
  return text;
}

// A bad line costs only itself: it is named on `err` and reading goes on. When a setting appears
// twice, the later valid line wins.
void ApplySettingsText(std::string_view text, std::string_view source, std::ostream& err) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#') continue;
    const auto skip = [&](std::string_view why) {
      err << "mirvolt: " << source << ':' << number << ": " << why << ", skipped\n";
    };
    // Splits at the first equals sign, so a folder such as /a=b keeps its own.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      skip("cannot read \"" + std::string(line) + "\"");
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (name == FolderName) {
      // A folder that is gone since is no damage: the selector starts in
      // the current folder.
      if (value.starts_with("/") && IsFolder(std::string(value)))
        SetSelectorFolder(std::string(value));
      else if (!value.starts_with("/"))
        skip("unknown value \"" + std::string(value) + "\" for folder");
      continue;
    }
    const Setting* setting = nullptr;
    for (const Setting& candidate : Settings)
      if (candidate.name == name) setting = &candidate;
    if (!setting) {
      skip("unknown setting \"" + std::string(name) + "\"");
      continue;
    }
    uint8_t parsed = 0;
    if (!ParseValue(*setting, value, parsed)) {
      skip("unknown value \"" + std::string(value) + "\" for " + std::string(name));
      continue;
    }
    setting->set(parsed);
  }
}

void UseSettingsFile(const std::string& path, std::ostream& err) {
  // Replaces the whole state before the empty path is tested, so an earlier file is forgotten
  // either way.
  Kept = SettingsFile{path, {}, &err, false};
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  File file;
  if (file.Open(path, File::Access::Read) == 0) {
    const int64_t size = file.Size();
    // A file of 1 MiB or more is not read and counts as empty, leaving the settings as they were.
    if (size > 0 && size < (1 << 20)) {
      bytes.resize(static_cast<size_t>(size));
      const int64_t got = file.Read(bytes);
      // A negative count would become a huge size_t, hence the floor of 0; a short read keeps just
      // the bytes that came.
      bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    }
  }
  const std::string text(bytes.begin(), bytes.end());
  ApplySettingsText(text, path, err);
  // What the file says now; a file that holds less or other lines is
  // written again at the first change.
  Kept.written = SettingsText();
  // The main screen is drawn with conversion off, as always, and then
  // switches it on.
  Kept.convert_on = App.ConvertOn == 1;
  // Must follow the SettingsText call above: cleared earlier, the remembered text would say
  // "convert = off" for a file that says on, and switching it back on would look like a change.
  App.ConvertOn = 0;
}

bool ConversionOnAtStart() { return Kept.convert_on; }

void KeepChangedSettings() {
  if (Kept.path.empty()) return;
  const std::string text = SettingsText();
  if (text == Kept.written) return;
  std::error_code ignored;
  // An error here needs no report of its own, since a folder that is still missing makes the write
  // below fail. A bare file name has an empty parent path, which is harmless for the same reason.
  std::filesystem::create_directories(std::filesystem::path(Kept.path).parent_path(), ignored);
  const int error = WriteFileWhole(
      Kept.path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      ExistingTarget::Replace);
  if (error == 0) {
    // Updated only on success, so after a failure the next call tries again.
    Kept.written = text;
  } else if (!Kept.failure_named) {
    Kept.failure_named = true;
    if (Kept.err)
      *Kept.err << "mirvolt: cannot keep the settings in " << Kept.path << ": "
                << FileErrorMessage(error) << '\n';
  }
}

void StopUsingSettingsFile() { Kept = SettingsFile{}; }

}  // namespace mirvolt
