// The pictures the quality benchmark converts, made afresh each run and
// the same every time: photo-like scenes, gradients, plasma and flat art,
// drawn here or by ImageMagick's built-in pictures, mostly 320 x 200, some
// larger, smaller or of another shape so that fitting takes part.
#pragma once

#include <string>
#include <vector>

#include "quality/metrics.h"

namespace mirvolt_quality {

struct SetPicture {
  std::string name;  // the file's stem
  std::string path;
};

struct PictureSet {
  std::vector<SetPicture> pictures;
  std::vector<std::string> problems;  // pictures that could not be made, and why
};

// Writes the set into `folder` (which must exist). The drawn pictures are
// 24-bit BMPs, ImageMagick's are 24-bit PNGs. With `photographs`, a folder
// holding scikit-image's sample pictures (astronaut.png, chelsea.png,
// coffee.png, motorcycle_left.png, ihc.png, rocket.jpg, retina.jpg), the
// set takes photographs from it too: some cut to fill 320 x 200, some as
// they are, the JPEGs as JPEGs.
PictureSet MakePictureSet(const std::string& folder, const std::string& photographs = "");

// An uncompressed bottom-up 24-bit BMP of the picture; empty string or the
// system's message.
std::string WriteBmp24(const Image& image, const std::string& path);
// A 24-bit PNG; empty string or libpng's message.
std::string WritePng24(const Image& image, const std::string& path);
// Reads any PNG as 8-bit RGB (composited on black); an empty picture and a
// message on failure.
Image ReadPng(const std::string& path, std::string& error);

}  // namespace mirvolt_quality
