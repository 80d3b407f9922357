// "Conv. to PC": with the switch on, every picture a SHOW COMMODORE entry
// shows is also written as a PC picture (an 8-bit BMP in the viewer's
// colours) next to the shown file, and once the main screen is back it
// becomes the current picture, so that a Commodore picture can be converted
// into another Commodore format.
//
// It runs in two steps because the frame exists only while the viewer's
// screen is set, and the boxes and the load belong to the main screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commodore/bmp_writer.h"

namespace mirvolt {

// Keeps the picture now on the viewer's screen, shown by the SHOW COMMODORE
// entry `choice`, as a BMP to be written. The name it will carry is the
// shown file's name (for "Current" App.PictureName). Does nothing when the
// viewer's screen is not set.
void KeepViewerPicture(uint16_t choice);

// True while a kept picture waits to be written.
bool ViewerPictureKept();

// On the main screen: writes the kept picture under a free name (see
// FreeBmpName), names it in a box (or names the failure and the system's
// message), then loads it as the current picture, converting it when
// conversion is on. Does nothing when no picture is kept.
void WriteKeptPicture();

// Forgets a kept picture, for a fresh start.
void ResetConvToPc();

}  // namespace mirvolt
