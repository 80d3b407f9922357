// What a desktop does through the X server beside the program: drop a file
// on its window, as a file manager does (the drag-and-drop protocol, XDND,
// from a small window of our own, the file offered as a text/uri-list), and
// manage its window.
#pragma once

#include <string>

namespace mirvolt::xvfb_test {

// Drops `path` (a whole name) on window `window` (as xdotool names it) of
// display `display`, at window position (x, y), and waits until the window
// says it is finished with it. Empty on success, otherwise what went wrong.
std::string DropFile(const std::string& display, const std::string& window,
                     const std::string& path, int x, int y);

// Waits until a window manager manages the screen of `display`: one that
// follows the desktop rules names itself on the root window. False when
// none did in time.
bool WaitForWindowManager(const std::string& display, int timeout_ms);

}  // namespace mirvolt::xvfb_test
