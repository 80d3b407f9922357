// FILE PC, "Save" with a picture loaded and conversion on: writes the
// conversion on the screen into the current folder as a Commodore picture
// file named after the picture, asking before it replaces a file.
#pragma once

#include <string>

#include "commodore/picture_files.h"

namespace mirvolt {

// The file the conversion on the screen is saved as: App.PictureName and
// the extension of its kind (".KOA", ".FLI" or ".HIR").
std::string SavedFileName();

// The bytes of the file Save writes for the conversion on the screen; when
// there is none to write (no finished conversion, scratch files not written
// whole, or unreadable), the heading and the reason of Save's message box.
PictureFileResult ComposeShownConversion();

// Saves the conversion, each outcome in a message box of the main screen:
// the file written; a file of that name exists (letter case aside) and
// only Y replaces it; the conversion is not whole and is not saved; the
// file could not be written, with the system's message. Every box puts the
// screen back exactly, and the event that closed the last one stays in
// EventState.
void SaveConversion();

// FILE PC, "Save PRG": the same for the viewer PRG of the conversion on the
// screen, App.PictureName + ".PRG", which the machine loads and starts
// with LOAD "NAME",8,1 and RUN.
std::string SavedPrgName();
PictureFileResult ComposeShownConversionPrg();
void SaveConversionPrg();

}  // namespace mirvolt
