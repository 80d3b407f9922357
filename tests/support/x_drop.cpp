/*
 * Plays the source side of an XDND drop over a connection opened for the call, and waits for a
 * window manager to show itself. DropFile reads the target's version, takes the selection with a
 * window of its own, sends enter and position, then answers events in one loop: an accepting
 * status brings the drop message, a selection request brings the URI, and the finished message
 * ends it. The selection is owned before the first message, since the target asks its owner for
 * the data.
 */
#include "x_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace mirvolt::xvfb_test {
namespace {

constexpr long HighestVersion = 5;
constexpr int TimeLimitMs = 10000;

// The file as a URI: every byte but the unreserved ones and "/" escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  const char* hex = "0123456789ABCDEF";
  // Unsigned, so that a byte of 0x80 or more, as in UTF-8 names, picks a hex digit from 8 to F and
  // not a negative index.
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      // The high four bits give the first digit, the low four the second: a space, 0x20, becomes
      // %20.
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  // A text/uri-list ends each line with CR LF, even when it holds a single URI.
  return uri + "\r\n";
}

class Connection {
 public:
  explicit Connection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~Connection() {
    if (display_) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};

// Format 32 means five longs of data. Without the flush the event could stay in Xlib's buffer
// while the caller waits for an answer to it.
void SendMessage(Display* display, Window target, Atom type, const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

std::string DropFile(const std::string& display_name, const std::string& window_id,
                     const std::string& path, int x, int y) {
  Connection connection(display_name);
  Display* display = connection.get();
  if (!display) return "cannot open display " + display_name;
  const auto target = static_cast<Window>(std::strtoul(window_id.c_str(), nullptr, 10));
  const Atom aware = XInternAtom(display, "XdndAware", False);
  const Atom selection = XInternAtom(display, "XdndSelection", False);
  const Atom enter = XInternAtom(display, "XdndEnter", False);
  const Atom position = XInternAtom(display, "XdndPosition", False);
  const Atom status = XInternAtom(display, "XdndStatus", False);
  const Atom drop = XInternAtom(display, "XdndDrop", False);
  const Atom finished = XInternAtom(display, "XdndFinished", False);
  const Atom copy = XInternAtom(display, "XdndActionCopy", False);
  const Atom uri_list = XInternAtom(display, "text/uri-list", False);

  // The version the window speaks, from its XdndAware property.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // A window without the property still gives Success, with a count of 0, so both are checked.
  if (XGetWindowProperty(display, target, aware, 0, 1, False, AnyPropertyType, &type, &format,
                         &count, &after, &value) != Success ||
      count == 0 || !value) {
    if (value) XFree(value);
    return "the window takes no drops (no XdndAware)";
  }
  // Xlib hands over format 32 items as longs, hence the read through Atom. The lower version wins:
  // a window that names 4 is spoken to in 4, one that names 6 in 5.
  const long version = std::min<long>(HighestVersion, static_cast<long>(*reinterpret_cast<Atom*>(value)));
  XFree(value);

  const Window root = DefaultRootWindow(display);
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, source, CurrentTime);
  int root_x = 0, root_y = 0;
  Window child = None;
  XTranslateCoordinates(display, target, root, x, y, &root_x, &root_y, &child);
  const auto src = static_cast<long>(source);
  // The version goes in the top byte of the second long, 5 as 0x05000000. Its bit 0 stays clear:
  // the types offered, here one, fit in the three longs that follow.
  SendMessage(display, target, enter, {src, version << 24, static_cast<long>(uri_list), 0, 0});
  // The position is in root coordinates, x in the upper 16 bits and y in the lower: (300, 200) is
  // sent as 0x012C00C8.
  SendMessage(display, target, position,
              {src, 0, static_cast<long>(root_x) << 16 | root_y, CurrentTime,
               static_cast<long>(copy)});

  const std::string data = FileUri(path);
  const auto start = std::chrono::steady_clock::now();
  std::string error = "the window did not finish the drop in time";
  for (;;) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (elapsed >= TimeLimitMs) break;
    // XPending comes before poll because events Xlib has already read no longer make the socket
    // readable. The 50 ms bound brings the loop back to its time check.
    if (!XPending(display)) {
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      poll(&ready, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == status) {
      // Bit 0 of the second long says whether the window would take a drop at this position.
      if ((event.xclient.data.l[1] & 1) == 0) {
        error = "the window refused the drop";
        break;
      }
      SendMessage(display, target, drop, {src, 0, CurrentTime, 0, 0});
    } else if (event.type == SelectionRequest) {
      // The window asks for the data: the URI list, and nothing else.
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // A property of None tells the window that it gets no data. It is replaced only after the
      // URI has been written to the property the window named.
      reply.xselection.property = None;
      if (request.target == uri_list) {
        XChangeProperty(display, request.requestor, request.property, uri_list, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
      error.clear();
      break;
    }
  }
  // Destroying the window also gives up the selection it owns.
  XDestroyWindow(display, source);
  XFlush(display);
  return error;
}

bool WaitForWindowManager(const std::string& display_name, int timeout_ms) {
  Connection connection(display_name);
  Display* display = connection.get();
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after,
                                          &value) == Success &&
                       count == 1;
    if (value) XFree(value);
    if (named) return true;
    // The limit is checked after the property, so even a timeout of 0 looks once.
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms))
      return false;
    poll(nullptr, 0, 50);
  }
}

}  // namespace mirvolt::xvfb_test
