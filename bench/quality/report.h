// The quality benchmark's report: a row of figures per configuration,
// printed as a Markdown table per format, and how the rows stand against
// the targets set by retropixels' best figures.
#pragma once

#include <string>
#include <vector>

#include "quality/metrics.h"

namespace mirvolt_quality {

struct Row {
  std::string name;
  std::string palette;
  std::string note;  // why it is missing, or what is missing
  std::vector<Scores> scores;
  size_t expected = 0;
  double cpu_ms = -1;  // per picture, one process each; -1 when not measured
};

// The mean of each measure over the row's pictures.
Scores Mean(const Row& row);

void PrintTable(const std::string& title, const std::vector<Row>& rows);

// The Koala targets: against retropixels' best figure of each measure in
// the Pepto palette, mean CIEDE2000 at most 0.75 of it, blurred at most
// 0.72, SSIM at least as high; and whether FLI is better than Koala on all
// three, for each row that both tables hold.
void PrintTargets(const std::vector<Row>& koala, const std::vector<Row>& fli);

}  // namespace mirvolt_quality
