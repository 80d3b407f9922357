// The splash screen shown once at start-up and the About box of OTHER,
// "About".
#pragma once

namespace mirvolt {

// Draws the splash screen and leaves it for four changes of the clock's
// seconds (more than two and at most three seconds), or until a key, which
// it takes. The splash is not removed: the main screen drawn next covers it.
void ShowSplash();

// Draws the About box over the screen, waits for one key or click, and puts
// back what was under the box and its shadow. The event that closed the box
// stays in Event for the controls beneath.
void ShowAbout();

}  // namespace mirvolt
