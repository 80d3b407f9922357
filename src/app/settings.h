// The settings that last from one run to the next: the colour treatment,
// the format, the FLI offset, conversion on or off, the menu switches and
// the folder the file selector starts in, kept as `name = value` lines in
// a small text file.
//
// The file is read at start-up; a missing file leaves today's defaults, and
// a line that cannot be read or holds an unknown value is skipped with one
// line on the error stream, the others still counting. Once read, the file
// is written whole again whenever a setting has changed. A folder that
// cannot be written is no error: it is named on the error stream once.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace mirvolt {

// $XDG_CONFIG_HOME/mirvolt/settings, with ~/.config where that is not set
// (or not a whole name); empty when neither says where.
std::string DefaultSettingsPath();

// The file's text for the settings as they are now, one line a setting.
std::string SettingsText();
// Takes the settings from `text`; each line it skips is named on `err`,
// with `source` and the line's number.
void ApplySettingsText(std::string_view text, std::string_view source, std::ostream& err);

// Keeps the settings in `path` from now on: reads it and applies what it
// holds. An empty path keeps nothing (tests, the headless runner).
void UseSettingsFile(const std::string& path, std::ostream& err);
// True when the settings file read says that conversion is on; the main
// screen switches it on once it is drawn.
bool ConversionOnAtStart();
// Writes the file when a setting changed since it was read or written.
void KeepChangedSettings();
// Forgets the file, so that nothing more is written.
void StopUsingSettingsFile();

}  // namespace mirvolt
