// Running the whole main loop on a headless script in a test.
#pragma once

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/devices.h"
#include "platform/headless_backend.h"

namespace mirvolt::app_test {

// Runs the main loop until the script runs out (or a quit ends it) and
// checks that the program took every step of `backend`'s script.
inline void RunMainLoopThrough(const HeadlessBackend& backend) {
  try {
    RunMainLoop();
  } catch (const QuitRequested&) {
  }
  EXPECT_TRUE(backend.ScriptDone());
}

}  // namespace mirvolt::app_test
