/*
 * Splits a row's option text into words and folds them from left to right over the given defaults.
 * Words it does not know are passed over without an error.
 */
#include "quality/row_options.h"

#include <iterator>
#include <sstream>

namespace mirvolt_quality {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

Reading ReadOptions(const std::vector<std::string>& words, const std::string& default_palette,
                    bool default_fit) {
  Reading reading{default_palette, default_fit};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--classic") {
      // Replaces both settings, so an earlier --fit is lost while a later one still counts.
      reading = Reading{"classic", false};
    } else if (w == "--fit") {
      reading.fit = true;
    } else if (w == "--no-fit") {
      reading.fit = false;
    } else if (w == "--palette" && i + 1 < words.size()) {
      // Steps past the name, so that it is not read as an option itself.
      reading.palette = words[++i];
    } else if (w.rfind("--palette=", 0) == 0) {
      reading.palette = w.substr(10);
    }
  }
  return reading;
}

}  // namespace mirvolt_quality
