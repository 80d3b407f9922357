// Saves the screen as a PNG picture, as the monitor would show it.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace mirvolt {

// Returns an empty string on success, otherwise a sentence naming the file and
// the system's message.
std::string SavePng(const Framebuffer& screen, const std::string& path);

}  // namespace mirvolt
