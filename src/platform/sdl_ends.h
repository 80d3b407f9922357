// Ends of a windowed run that come from outside the program: a closed
// terminal (SIGHUP), SIGQUIT, and the loss of the display connection.
#pragma once

namespace mirvolt {

// Call once SDL's video is running. SIGHUP and SIGQUIT then end the program
// as SIGTERM does: the window is asked to close and the program shuts down
// as after Alt-Q. A signal that was ignored when the program started (as
// under nohup) stays ignored.
void ForwardEndSignals();

// Call once SDL's video is running on X11. When the connection to the X
// server is lost (the server ended, the window was killed from outside),
// the program writes one line that says so to standard error, removes its
// scratch folder and ends with ENODEV, the code of a missing display at
// start; the display library allows no return from there.
void HandleLostDisplay();

}  // namespace mirvolt
