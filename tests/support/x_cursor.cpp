/*
 * Opens a connection of its own to the named display, asks XFixes for the cursor now shown and
 * copies its size, hot spot and pixels into a CursorImage before Xlib's image is freed. The
 * connection closes again whether or not a cursor was found.
 */
#include "x_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace mirvolt::xvfb_test {

bool CursorImage::Invisible() const {
  // The alpha is the top byte: 0x00FFFFFF counts as invisible, 0x01000000 does not. An image
  // without pixels is invisible too.
  return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0; });
}

std::optional<CursorImage> ReadCursor(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return std::nullopt;
  std::optional<CursorImage> result;
  int event_base = 0, error_base = 0;
  if (XFixesQueryExtension(display, &event_base, &error_base)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      CursorImage cursor;
      cursor.width = image->width;
      cursor.height = image->height;
      cursor.hot_x = image->xhot;
      cursor.hot_y = image->yhot;
      const size_t count = size_t{image->width} * size_t{image->height};
      cursor.pixels.reserve(count);
      // The pixels come as unsigned longs, 32 bits of each used.
      for (size_t i = 0; i < count; ++i)
        cursor.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
      XFree(image);
      result = std::move(cursor);
    }
  }
  XCloseDisplay(display);
  return result;
}

}  // namespace mirvolt::xvfb_test
