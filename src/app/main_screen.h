// The main screen below the menu bar: the two picture panels, the buttons
// that choose how a picture is converted, the colour bar and the corner of
// the stored pictures; the load sequence of a picture, and the one place
// that decides when a conversion runs and which converter runs.
//
// Conversion is automatic: while it is switched on, a new picture, mode or
// format converts again at once. The handlers read the last event through
// HitTest and redraw only what they change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "convert/conversion_output.h"
#include "convert/fli.h"
#include "state/app_state.h"

namespace mirvolt {

// The panels, both ends inclusive. Each is cleared a little beyond its
// picture area, inside its frame.
constexpr int OriginalClearLeft = 16, OriginalClearTop = 43;
constexpr int OriginalClearRight = 338, OriginalClearBottom = 243;
constexpr int ConvertedClearLeft = 16, ConvertedClearTop = 259;
constexpr int ConvertedClearRight = 338, ConvertedClearBottom = 461;

// The FLI marker lines: the columns of FliOffset 0, drawn in exclusive or.
constexpr int FliMarkerLeftX = 42;
constexpr int FliMarkerRightX = 338;
constexpr int FliMarkerTop = 43;
constexpr int FliMarkerBottom = 243;
constexpr int FliMarkerColour = 15;

// The stored pictures' corner.
constexpr int LogoX = 550;
constexpr int LogoY = 378;

// The whole screen below the menu bar, once at start-up.
void DrawMainScreen();
// A push button with a one-pixel bevel: sunken in `pressed_colour` when
// pressed, raised in `released_colour` otherwise.
void DrawButton(int x, int y, int width, int height, int pressed_colour, int released_colour,
                bool pressed);

// Offers the last event to the controls in turn, each testing its own
// region: the Convert box, the mode buttons, the format buttons, the FLI
// offset buttons, the stored picture.
void OfferEventToControls();

// The handlers of the controls.
void ToggleConvert();
void ClickModeButtons();
void ClickFormatButtons();
void ClickOffsetButtons();
void ToggleLogo();

// Writes FliOffset and drops an FLI conversion that no longer matches it.
void ShowFliOffset();
// Draws the two FLI marker lines, or removes them when they are drawn.
void ToggleFliMarkers();
// Draws stored picture 1 or 2 in its frame in the lower right corner.
void DrawLogoCorner(uint8_t picture);
// Fills both panels with the background colour.
void ClearPanels();

// Loads App.PictureName into the original panel under the current mode and
// converts it when conversion is on. A picture that cannot be read or is
// refused is named in a message box with the reason; the program goes on
// with no picture loaded. Used when the settings call for the picture to
// be read again.
void LoadPicture();
// FILE PC, "Open": lets the user choose a BMP, PNG, JPEG or GIF and loads
// it, from its own folder, which becomes the current one.
void OpenPicture();
// Makes `folder` the current one and loads the picture chosen there as
// `name` (its whole file name `file_name`) as LoadPicture does, except that
// a picture that cannot be read or is refused leaves the picture shown
// before as it was: its panels, its name, its conversion and its folder;
// the message box says why. Gives whether the new picture was loaded.
bool OpenChosenPicture(const std::string& folder, std::string name, std::string file_name);
// The patterns of the PC pictures the program reads.
inline constexpr std::string_view PcPicturePatterns[] = {"*.BMP", "*.PNG", "*.JPG", "*.JPEG",
                                                        "*.GIF"};
// Makes `folder` the current folder, the one Save writes into; a folder
// that cannot be entered is named in a message box and gives false.
bool EnterPictureFolder(const std::string& folder);
// Loads the picture again after "Fit picture" was switched, so that it is
// placed the new way (and converted again when conversion is on).
void RefitPicture();
// The switches of OTHER that change the picture shown, as a menu run
// found them.
struct PictureSwitches {
  uint8_t fit = 0;
  ConversionQuality quality = ConversionQuality::Classic;
  PaletteName palette = PaletteName::Classic;
  DitherMethod dither = DitherMethod::None;
  friend bool operator==(const PictureSwitches&, const PictureSwitches&) = default;
};
PictureSwitches CurrentPictureSwitches();
// After a menu run: when a switch changed, the Commodore colours are shown
// in the palette now chosen and the picture is loaded and converted again,
// so that both panels and the scratch files follow the switches.
void FollowPictureSwitches(const PictureSwitches& before);
// Runs the converter the settings call for, when a conversion is due; a
// converter's failure is shown in a message box.
void DispatchConversion();

// The notice for Save and for showing the current conversion when there is
// nothing to save or show.
void ShowSaveNotice();

// The converters. A converter reads the picture back from the original
// panel, draws its result into the converted panel and writes its scratch
// files; a file it could not write whole comes back as a ConversionResult
// naming it.
enum class Converter : uint8_t { Multicolour, Fli, Hires };
// Which converter a mode and format call for: "Black & White" always
// gives hires.
Converter ConverterFor(uint8_t mode, uint8_t format);
// What runs for each converter: the program's own, or what a test puts in
// their place. An empty entry runs nothing, but the bookkeeping of a
// conversion is still done.
struct ConverterTable {
  std::function<ConversionResult()> multicolour;
  std::function<ConversionResult()> fli;
  std::function<ConversionResult()> hires;
};
extern ConverterTable Converters;
// Puts the program's own converters back into the table.
void ResetConverters();

// The two halves of the load sequence with their failures as values, for
// the batch converter, which reports them itself instead of in a box.
// DrawPicture clears both panels and draws App.PictureName into the
// original panel; on failure the heading names the file ("Cannot load
// SUNSET.BMP") and the picture's state is left to the caller.
ConversionResult DrawPicture();
// DispatchConversion without the box: nothing when no conversion is due.
ConversionResult ConvertWhenDue();

}  // namespace mirvolt
