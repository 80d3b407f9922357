/*
 * Gets two outside inputs of the benchmark by running npm, apt-get and dpkg-deb as child
 * processes. Both functions look at the folder first, fetch what is missing and then look again,
 * so success means that the expected files are there and not merely that a command returned 0. A
 * failed command comes back as nullopt with a reason.
 */
#include "quality/fetched.h"

#include "quality/process.h"

namespace mirvolt_quality {

namespace fs = std::filesystem;

std::optional<std::string> Retropixels(const fs::path& folder, std::string& reason) {
  const fs::path program = folder / "node_modules" / ".bin" / "retropixels";
  // Runs the program itself and searches its output for the wanted version, so another version in
  // the folder leads to a new install.
  const auto installed = [&] {
    if (!fs::exists(program)) return false;
    const ProcessResult version = RunProcess({program.string(), "--version"});
    return version.status == 0 && version.output.find(RetropixelsVersion) != std::string::npos;
  };
  if (installed()) return program.string();
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const ProcessResult install =
      RunProcess({"npm", "install", "--prefix", folder.string(), "--no-audit", "--no-fund",
                  std::string("retropixels@") + RetropixelsVersion});
  if (install.status != 0 || !installed()) {
    reason = "npm install failed";
    const std::string output = install.output.substr(0, 200);
    if (!output.empty()) reason += " (" + output + ")";
    // Newlines and bars from npm's output become spaces, which keeps the reason on one line.
    for (char& c : reason)
      if (c == '\n' || c == '|') c = ' ';
    return std::nullopt;
  }
  return program.string();
}

std::optional<fs::path> Photographs(const fs::path& folder, std::string& source,
                                    std::string& reason) {
  const fs::path data =
      folder / "unpacked" / "usr" / "lib" / "python3" / "dist-packages" / "skimage" / "data";
  // A folder that cannot be read gives an end iterator, hence nullopt, rather than an exception.
  const auto deb = [&]() -> std::optional<fs::path> {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.path().extension() == ".deb") return entry.path();
    return std::nullopt;
  };
  const auto complete = [&] {
    return fs::exists(data / "astronaut.png") && fs::exists(data / "retina.jpg");
  };
  std::error_code error;
  fs::create_directories(folder, error);
  if (!deb()) {
    // The folder travels as $1, so the shell does not parse spaces or quotes in it.
    const ProcessResult fetched = RunProcess(
        {"sh", "-c", "cd \"$1\" && apt-get download python3-skimage", "sh", folder.string()});
    if (fetched.status != 0 || !deb()) {
      reason = "apt-get download python3-skimage failed";
      return std::nullopt;
    }
  }
  source = deb()->filename().string();
  if (!complete()) {
    const ProcessResult unpacked =
        RunProcess({"dpkg-deb", "-x", deb()->string(), (folder / "unpacked").string()});
    if (unpacked.status != 0 || !complete()) {
      reason = "dpkg-deb -x " + source + " failed";
      return std::nullopt;
    }
  }
  return data;
}

}  // namespace mirvolt_quality
