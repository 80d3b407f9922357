// The common frame of a test that runs the program's screens on a script:
// a private folder made current, the application and event state fresh,
// and a headless backend playing the script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/devices.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "support/temp_folder.h"
#include "ui/events.h"
#include "ui/file_selector.h"
#include "ui/window.h"

namespace mirvolt::ui_test {

class UiRunTest : public ::testing::Test {
 protected:
  // Fixtures that set up more call this first.
  void SetUp() override {
    folder_ = test_support::MakeTempFolder("mirvolt-run");
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    ResetEventState();
    ResetApplicationState();
    SetSelectorFolder("");
    WindowSave = {};
  }
  // Fixtures that clean up more call this last.
  void TearDown() override {
    SetBackend(nullptr);
    if (!home_.empty()) std::filesystem::current_path(home_);
    test_support::RemoveTempFolder(folder_);
  }

  // A fresh backend playing `script`, with the keyboard, the mouse and a
  // quit left behind by an earlier run that ended on an empty script reset.
  void Restart(std::vector<ScriptStep> script) {
    backend_ = std::make_unique<HeadlessBackend>(std::move(script));
    SetBackend(backend_.get());
    ResetDevices();
  }

  std::filesystem::path folder_, home_;
  std::unique_ptr<HeadlessBackend> backend_;
};

}  // namespace mirvolt::ui_test
