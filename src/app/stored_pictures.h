// Showing the two stored pictures (picture_record.h) in a sunken frame.
//
// A picture is read from the end of the running program's own file,
// wherever it lies and whatever it is called; failing that, from its
// fallback file ("LOGO.map", "KV.map") in the program's folder, then in the
// current folder. A record that is missing, cut short or of another size
// than the picture's counts as not there, and when no source has it the
// frame stays empty: nothing here ends the program or draws outside the
// frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvolt {

// The program file the pictures are read from; the running executable
// unless a test points it elsewhere. Its folder is where the fallback files
// are looked for first.
extern std::string StoredPictureProgramFile;
inline constexpr const char* RunningProgramFile = "/proc/self/exe";

// The image block of picture 1 or 2, ready for PutImage; empty when no
// source holds the picture.
std::vector<uint8_t> LoadStoredPicture(uint8_t picture);

// Draws a sunken frame from (x, y) to (x + 74, y + 71) in `frame_colour`
// and the picture with its top left corner at (x + 2, y + 2). The inside of
// the frame is not cleared: what the picture does not cover (the column
// x + 73, and the row y + 70 under picture 1) keeps what was there. The
// caller hides the pointer where needed.
void ShowStoredPicture(int x, int y, int frame_colour, uint8_t picture);

// The frame's size, as the click region of the main screen's corner uses it.
constexpr int StoredFrameWidth = 74;
constexpr int StoredFrameHeight = 71;

}  // namespace mirvolt
