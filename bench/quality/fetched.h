// What the quality benchmark fetches for itself, once, into its own work
// folder, never for the build or the tests: retropixels from npm, and
// scikit-image's sample photographs from its Debian package, unpacked
// without being installed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mirvolt_quality {

constexpr const char* RetropixelsVersion = "0.8.1";

// Installs retropixels into `folder` unless that version is there; the
// program to run, or nullopt and the reason.
std::optional<std::string> Retropixels(const std::filesystem::path& folder, std::string& reason);

// Fetches python3-skimage with apt-get download into `folder` and unpacks
// it there; the folder of its sample pictures and, in `source`, the
// package file's name, or nullopt and the reason.
std::optional<std::filesystem::path> Photographs(const std::filesystem::path& folder,
                                                 std::string& source, std::string& reason);

}  // namespace mirvolt_quality
