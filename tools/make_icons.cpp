// Build step for the desktop icons.
//
//   make_icons LOGO.txt OUT_FOLDER SIZE...
//     reads the logo's text art, the same picture the program carries, and
//     writes OUT_FOLDER/<SIZE>x<SIZE>/mirvolt.png for each size: the logo
//     in crisp pixels, centred, the margin see-through.
//
// Refuses with a line on standard error, and the build stops, when the art
// is not the logo's size or an icon cannot be written.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/picture_record.h"
#include "app/program_icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icons LOGO.txt OUT_FOLDER SIZE...\n";
    return 64;
  }
  const std::string source = argv[1];
  std::ifstream file(source, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    std::cerr << "make_icons: cannot read " << source << '\n';
    return 1;
  }
  constexpr int Logo = 1;
  const auto art = mirvolt::ParsePictureArt(text.str(), mirvolt::StoredPictureWidth,
                                            mirvolt::StoredPictureHeights[Logo]);
  if (!art.ok()) {
    std::cerr << source << ": " << art.error << '\n';
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const std::string_view argument = argv[i];
    int size = 0;
    const auto [end, error] =
        std::from_chars(argument.data(), argument.data() + argument.size(), size);
    if (error != std::errc() || end != argument.data() + argument.size() || size < 16 ||
        size > 1024) {
      std::cerr << "make_icons: '" << argument << "' is no icon size (16 to 1024)\n";
      return 64;
    }
    const auto icon =
        mirvolt::MakeProgramIcon(art.picture.width, art.picture.height, art.picture.pixels, size);
    if (!icon.ok()) {
      std::cerr << "make_icons: " << source << ": " << icon.error << '\n';
      return 1;
    }
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / square;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (const auto failure = mirvolt::SavePng(icon.icon, (folder / "mirvolt.png").string());
        !failure.empty()) {
      std::cerr << "make_icons: " << failure << '\n';
      return 1;
    }
  }
  return 0;
}
