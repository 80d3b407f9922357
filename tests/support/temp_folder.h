// A private folder under /tmp for one test's files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace mirvolt::test_support {

// Makes a new folder /tmp/<prefix>-XXXXXX that only its owner may use. A
// failure throws, which fails the set-up that asked for it and skips the
// test.
inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  return pattern;
}

// Removes `folder` and everything in it. Its owner gets back the rights a
// test may have taken from the folder itself first, so that it can go.
inline void RemoveTempFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  fs::remove_all(folder);
}

}  // namespace mirvolt::test_support
