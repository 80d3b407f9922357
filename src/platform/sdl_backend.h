// The SDL2 window backend: a window titled "MIRVOLT" that shows the screen
// scaled by a whole number, with crisp pixels and the program's arrow as the
// system pointer over it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace mirvolt {

// Opens the window; on failure returns nothing and sets `error` to the
// reason (for example that there is no display).
std::unique_ptr<Backend> CreateSdlBackend(std::string& error);

}  // namespace mirvolt
