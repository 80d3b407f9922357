// What the converter options of a benchmark row mean for its comparison:
// the palette its pictures show in and whether they are fitted, read the
// way mirvolt-convert reads them, in order, the last word winning.
#pragma once

#include <string>
#include <vector>

namespace mirvolt_quality {

// The words of a row's options, split at white space.
std::vector<std::string> Words(const std::string& text);

struct Reading {
  std::string palette;
  bool fit = false;
};

// "--classic" is the program's defaults (classic palette, no fitting);
// "--palette NAME" or "--palette=NAME", "--fit" and "--no-fit" change one
// setting; the defaults are those of the converter that runs the row.
Reading ReadOptions(const std::vector<std::string>& words, const std::string& default_palette,
                    bool default_fit);

}  // namespace mirvolt_quality
