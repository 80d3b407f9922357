/*
 * Averages each row's per-picture scores and prints them to standard output, as a Markdown table
 * or as verdicts. PrintTargets first takes its limits from the complete retropixels rows, then
 * holds the other complete Koala rows against them, and last pairs Koala with FLI rows by name and
 * palette. Both printing functions get their figures from Mean and only read the rows.
 */
#include "quality/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace mirvolt_quality {

namespace {

bool IsRetropixels(const Row& row) { return row.name.rfind("retropixels", 0) == 0; }
// A row without scores is incomplete even when expected is 0, so the comparisons never take the
// mean of nothing.
bool Complete(const Row& row) { return !row.scores.empty() && row.scores.size() == row.expected; }

}  // namespace

Scores Mean(const Row& row) {
  Scores mean;
  for (const Scores& s : row.scores) {
    mean.ciede2000 += s.ciede2000;
    mean.blurred_ciede2000 += s.blurred_ciede2000;
    mean.ssim += s.ssim;
  }
  // Dividing by at least 1 keeps a row without scores from dividing by zero.
  const auto n = static_cast<double>(std::max<size_t>(row.scores.size(), 1));
  return {mean.ciede2000 / n, mean.blurred_ciede2000 / n, mean.ssim / n};
}

void PrintTargets(const std::vector<Row>& koala, const std::vector<Row>& fli) {
  std::optional<Scores> best;
  for (const Row& row : koala) {
    if (!IsRetropixels(row) || row.palette != "pepto" || !Complete(row)) continue;
    const Scores m = Mean(row);
    // The first row seeds all three figures; after that each is improved on its own, so the best
    // may mix rows: SSIM 0.90 at CIEDE2000 4.00 and 0.95 at 5.00 give 4.00 and 0.95.
    if (!best) best = m;
    best->ciede2000 = std::min(best->ciede2000, m.ciede2000);
    best->blurred_ciede2000 = std::min(best->blurred_ciede2000, m.blurred_ciede2000);
    best->ssim = std::max(best->ssim, m.ssim);
  }
  if (best) {
    const double de = 0.75 * best->ciede2000, blurred = 0.72 * best->blurred_ciede2000;
    std::printf(
        "\nKoala targets, from retropixels' best in the Pepto palette (%.2f / %.2f / %.3f): mean "
        "CIEDE2000 "
        "<= %.2f, blurred <= %.2f, SSIM >= %.3f\n\n",
        best->ciede2000, best->blurred_ciede2000, best->ssim, de, blurred, best->ssim);
    for (const Row& row : koala) {
      if (IsRetropixels(row) || !Complete(row)) continue;
      const Scores m = Mean(row);
      // Compared unrounded: a ratio of 0.754 prints as 0.75 and still misses the target.
      const bool met = m.ciede2000 <= de && m.blurred_ciede2000 <= blurred && m.ssim >= best->ssim;
      std::printf("- %s (%s): %s (%.2f of its mean CIEDE2000, %.2f of its blurred)\n",
                  row.name.c_str(), row.palette.c_str(),
                  met ? "meets all three" : "does not meet them", m.ciede2000 / best->ciede2000,
                  m.blurred_ciede2000 / best->blurred_ciede2000);
    }
  }
  bool heading = false;
  for (const Row& k : koala) {
    if (IsRetropixels(k) || !Complete(k)) continue;
    for (const Row& f : fli) {
      if (f.name != k.name || f.palette != k.palette || !Complete(f)) continue;
      // Printed with the first matching pair, so no heading appears when nothing matches.
      if (!heading) std::printf("\nFLI against Koala, row by row:\n\n");
      heading = true;
      const Scores mk = Mean(k), mf = Mean(f);
      // Strict on purpose of the wording "better": a tie in one measure is enough for "not better
      // on all three".
      const bool better = mf.ciede2000 < mk.ciede2000 &&
                          mf.blurred_ciede2000 < mk.blurred_ciede2000 && mf.ssim > mk.ssim;
      std::printf("- %s (%s): FLI %s\n", k.name.c_str(), k.palette.c_str(),
                  better ? "better on all three" : "not better on all three");
    }
  }
}

void PrintTable(const std::string& title, const std::vector<Row>& rows) {
  std::printf("\n%s\n\n", title.c_str());
  std::printf(
      "| configuration | palette | mean CIEDE2000 | blurred CIEDE2000 | luma SSIM | CPU ms | "
      "pictures |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    if (row.scores.empty()) {
      std::printf("| %s | %s | - | - | - | - | 0/%zu: %s |\n", row.name.c_str(),
                  row.palette.c_str(), row.expected, row.note.c_str());
      continue;
    }
    const Scores mean = Mean(row);
    const std::string cpu =
        row.cpu_ms < 0 ? "-" : std::to_string(static_cast<int>(std::lround(row.cpu_ms)));
    // An incomplete row still shows means here, over the pictures it has; the last column tells,
    // as in 3/5 followed by the note.
    std::printf("| %s | %s | %.2f | %.2f | %.3f | %s | %zu/%zu%s%s |\n", row.name.c_str(),
                row.palette.c_str(), mean.ciede2000, mean.blurred_ciede2000, mean.ssim, cpu.c_str(),
                row.scores.size(), row.expected, row.note.empty() ? "" : ": ", row.note.c_str());
  }
}

}  // namespace mirvolt_quality
