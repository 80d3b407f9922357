// The application state: one record for the whole run, shared by the main
// loop, the main screen, the converters and the viewers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics.h"

namespace mirvolt {

// Values of ConversionMode and TargetFormat.
constexpr uint8_t ModeColour = 1;
constexpr uint8_t ModeGreyScale = 2;
constexpr uint8_t ModeBlackWhite = 3;
constexpr uint8_t FormatMultiColour = 1;
constexpr uint8_t FormatFli = 2;
// ConvertedFormat when the conversion shown must be redone.
constexpr uint8_t FormatRedo = 100;

// How a picture is converted: the program's own way, or the best picture
// the format allows, measured by how a person sees it.
enum class ConversionQuality : uint8_t { Classic, Best };
// The 16 colours the Commodore colour numbers are shown in and matched
// against: the program's own, or one of two measurements of the real
// machine's picture.
enum class PaletteName : uint8_t { Classic, Pepto, Colodore };
// How the codes of a converted picture are chosen once its cells' colours
// are known.
enum class DitherMethod : uint8_t { None, Ordered, Error };

// "/" stands for no name: no picture loaded, or a choice cancelled.
inline constexpr const char* NoName = "/";

struct ApplicationState {
  uint8_t ConversionMode = ModeColour;
  uint8_t TargetFormat = FormatMultiColour;
  uint8_t FliOffset = 0;  // 0 to 24
  uint8_t ConvertOn = 0;
  uint8_t ConvertedFormat = 0;
  uint8_t ConvertedMode = 0;
  std::string PictureName = NoName;
  // The whole name of the file chosen for PictureName, extension and all,
  // so that a PNG, JPEG or GIF is found again when the picture is reread.
  std::string PictureFileName;
  // 1 when pictures are scaled to fill the panel ("Fit picture: Yes").
  uint8_t FitPicture = 0;
  // The switches of OTHER: "Quality", "Palette" and "Dither".
  ConversionQuality Quality = ConversionQuality::Classic;
  PaletteName Palette = PaletteName::Classic;
  DitherMethod Dither = DitherMethod::None;
  std::string ViewerFileName;
  // The whole name of the folder the shown Commodore file lies in; empty
  // for the current folder.
  std::string ViewerFolder;
  uint16_t MenuChoice = 0;
  uint8_t ViewerSkipped = 0;
  uint8_t ConvToPcFlag = 0;
  uint8_t FliMarkersShown = 0;
  uint8_t LogoPicture = 1;
  uint8_t DrawnMode = 0;
  uint8_t DrawnFormat = 0;
  // The background (pixel code 0) of the last multicolour or FLI
  // conversion; no scratch file holds it.
  uint8_t BackgroundColour = 0;
  // True when the scratch files of the conversion now shown were written
  // whole. After a failed or short write the conversion is on the screen
  // but not in the files, and nothing may read them as if it were.
  bool ConversionFilesWhole = false;
  DisplayMode StartTextMode = DisplayMode::Text;
  // The 16 colours of the main screen as read back from the display.
  std::array<PaletteEntry, 16> DisplayPalette{};
};

extern ApplicationState App;

// Puts the state back to its start values.
void ResetApplicationState();

// The Commodore 64's 16 colours, red, green and blue in 6-bit units.
extern const std::array<PaletteEntry, 16> CommodorePalette;

// The 16 colours of a palette, red, green and blue in 8 bits. The classic
// palette is CommodorePalette widened as the picture readers widen 6 bits.
using Rgb8Palette = std::array<std::array<uint8_t, 3>, 16>;
const Rgb8Palette& CommodoreColours(PaletteName palette);

// Makes colour numbers 0 to 15 show the Commodore colours of App.Palette in
// the current mode; the register of each colour is looked up, not taken to
// be its number.
void SetCommodorePalette();
// The 16 colours, in 6-bit units, that the display takes and gives back for
// `palette`: what SetCommodorePalette sets and ReadDisplayPalette reads.
std::array<PaletteEntry, 16> DisplayColours(PaletteName palette);
// Reads the 16 colours back from the display into App.DisplayPalette.
void ReadDisplayPalette();

}  // namespace mirvolt
