#include "platform/sdl_ends.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/scratch.h"

namespace mirvolt {
namespace {

// SDL's own SIGTERM handler, which asks the event loop to quit.
void (*quit_handler)(int) = nullptr;

extern "C" void ForwardToQuitHandler(int) {
  if (quit_handler) quit_handler(SIGTERM);
}

extern "C" int LostDisplay(Display*) {
  constexpr char line[] = "mirvolt: lost the connection to the display\n";
  // Nothing of the window can be used any more: the line, the scratch
  // folder, and the end.
  if (::write(STDERR_FILENO, line, sizeof line - 1) < 0) {
    // Nowhere left to say it.
  }
  RemoveScratchFolder();
  ::_exit(ENODEV);
}

}  // namespace

void ForwardEndSignals() {
  struct sigaction term {};
  if (::sigaction(SIGTERM, nullptr, &term) != 0) return;
  if (term.sa_flags & SA_SIGINFO) return;
  if (term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;
  quit_handler = term.sa_handler;
  for (const int signal_number : {SIGHUP, SIGQUIT}) {
    struct sigaction now {};
    if (::sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction forward {};
    forward.sa_handler = ForwardToQuitHandler;
    sigemptyset(&forward.sa_mask);
    ::sigaction(signal_number, &forward, nullptr);
  }
}

void HandleLostDisplay() { XSetIOErrorHandler(LostDisplay); }

}  // namespace mirvolt
