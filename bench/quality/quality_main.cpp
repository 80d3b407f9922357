// mirvolt_quality: how much the converted pictures look like their sources.
//
// Makes the picture set, runs the built mirvolt-convert over it under each
// configuration for Koala, FLI and "Black & White" hires, decodes every
// result in the palette it was made for, and compares it with its source as
// the panel places it. retropixels 0.8.1, installed from npm into a private
// folder, converts the same placed sources to Koala and FLI for comparison.
// Prints one table per format, then how the rows stand against the Koala
// targets, and writes every picture's figures to a CSV file. --help lists
// the options.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quality/c64_pictures.h"
#include "quality/fetched.h"
#include "quality/metrics.h"
#include "quality/picture_set.h"
#include "quality/placed_source.h"
#include "quality/process.h"
#include "quality/report.h"
#include "quality/row_options.h"

namespace fs = std::filesystem;
using namespace mirvolt_quality;

namespace {

// The screen pixels at the left of every FLI line that take no colours of
// their own on the machine.
constexpr int FliBlankColumns = 24;

#ifndef MIRVOLT_CONVERT_EXE
#define MIRVOLT_CONVERT_EXE "mirvolt-convert"
#endif

struct Options {
  std::string converter = MIRVOLT_CONVERT_EXE;
  std::string work;
  std::vector<std::pair<std::string, std::string>> configs;  // name, options
  std::vector<std::string> formats = {"koala", "fli", "bw"};
  bool retropixels = true;
  std::optional<std::string> default_palette;
  std::optional<bool> default_fit;
  bool save_pictures = false;  // each decoded result and placed source as a PNG too
  bool photographs = true;
  std::string also_in = "pepto";  // each row shown in this palette as well; "none" for not
  std::vector<std::string> only;  // name prefixes of the pictures to keep; empty: all
  // A fitted colour picture is compared with its source as the panel places
  // it, two screen pixels per picture pixel ("panel"), or fitted to the
  // screen's own pixels, one source pixel each ("screen").
  bool screen_reference = false;
  // FLI's three leftmost cells left out of its comparisons: the machine
  // cannot give them colours of their own (some converters leave them
  // blank), so that FLI is compared over what it can show.
  bool fli_skip_left = false;
  // Every format's three leftmost cells left out, so that Koala and FLI are
  // compared over the same pixels.
  bool skip_left = false;
  // Fitted sources shrunk by averaging linear light, as the best quality
  // shrinks them, instead of the stored values.
  bool linear_fit = false;
};

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ','))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

const char* Usage =
    "usage: mirvolt_quality [--converter PATH] [--work DIR] [--config NAME:OPTIONS]...\n"
    "                       [--formats koala,fli,bw] [--no-retropixels]\n"
    "                       [--default-palette classic|pepto|colodore] [--default-fit yes|no]\n"
    "                       [--also-in PALETTE|none] [--no-photographs] [--only PREFIX,...]\n"
    "                       [--reference panel|screen] [--fli-skip-left] [--skip-left]\n"
    "                       [--linear-fit] [--save-pictures]\n"
    "  --config NAME:OPTIONS  one row: mirvolt-convert run with OPTIONS (split at spaces);\n"
    "                         repeatable; without any, today's classic rows\n"
    "  --default-palette      the palette of a row that names none (default: classic, or\n"
    "                         pepto when the converter has --palette)\n"
    "  --default-fit          whether a row that says nothing fits (default: no, or yes\n"
    "                         when the converter has --no-fit)\n"
    "  --also-in PALETTE      each row also decoded in PALETTE, as a real machine shows it\n"
    "                         (default pepto); none: only in the row's own palette\n"
    "  --no-photographs       leave out the photographs (scikit-image's sample pictures,\n"
    "                         fetched once with apt-get download into WORK/photographs)\n"
    "  --only PREFIX,...      only the pictures whose names start so (photo_: the photographs)\n"
    "  --reference panel      fitted colour pictures are compared with the source as the panel\n"
    "                         places it, two screen pixels per picture pixel (the default)\n"
    "  --reference screen     ... with the source fitted to the screen's pixels, one each\n"
    "  --fli-skip-left        FLI compared without its three leftmost cells, which the machine\n"
    "                         shows in no colours of their own\n"
    "  --skip-left            every format compared without those three cells, so that\n"
    "                         Koala and FLI are compared over the same pixels\n"
    "  --linear-fit           fitted sources (the references, and retropixels' input) shrunk\n"
    "                         by averaging linear light, as the best quality shrinks them\n"
    "  --save-pictures        also write every decoded result beside its file, and the placed\n"
    "                         sources under WORK/sources, as PNGs\n";

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (arg == "--no-retropixels") {
      options.retropixels = false;
      continue;
    }
    if (arg == "--linear-fit") {
      options.linear_fit = true;
      continue;
    }
    if (arg == "--fli-skip-left") {
      options.fli_skip_left = true;
      continue;
    }
    if (arg == "--skip-left") {
      options.skip_left = true;
      continue;
    }
    if (arg == "--no-photographs") {
      options.photographs = false;
      continue;
    }
    if (arg == "--save-pictures") {
      options.save_pictures = true;
      continue;
    }
    if (arg == "--help") return false;
    if (!(v = value())) return false;
    if (arg == "--converter") {
      options.converter = *v;
    } else if (arg == "--work") {
      options.work = *v;
    } else if (arg == "--config") {
      const size_t colon = v->find(':');
      if (colon == std::string::npos) return false;
      options.configs.emplace_back(v->substr(0, colon), v->substr(colon + 1));
    } else if (arg == "--formats") {
      options.formats = SplitCommas(*v);
    } else if (arg == "--default-palette") {
      if (!PaletteByName(*v)) return false;
      options.default_palette = *v;
    } else if (arg == "--reference") {
      if (*v != "panel" && *v != "screen") return false;
      options.screen_reference = *v == "screen";
    } else if (arg == "--only") {
      options.only = SplitCommas(*v);
    } else if (arg == "--also-in") {
      if (*v != "none" && !PaletteByName(*v)) return false;
      options.also_in = *v;
    } else if (arg == "--default-fit") {
      if (*v != "yes" && *v != "no") return false;
      options.default_fit = *v == "yes";
    } else {
      return false;
    }
  }
  for (const auto& f : options.formats)
    if (f != "koala" && f != "fli" && f != "bw") return false;
  return true;
}

struct FormatInfo {
  std::string name;   // on the command line of this program
  std::string title;  // in the table
  C64Format format;
  std::vector<std::string> args;  // appended to a row's options
  std::string extension;
  int pixel_width;
};

const std::vector<FormatInfo>& Formats() {
  static const std::vector<FormatInfo> formats = {
      {"koala", "Koala (multicolour)", C64Format::Koala, {"-f", "koala"}, ".KOA", 2},
      {"fli", "FLI", C64Format::Fli, {"-f", "fli"}, ".FLI", 2},
      {"bw", "Black & White (hires)", C64Format::Hires, {"-t", "bw"}, ".HIR", 1},
  };
  return formats;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mean processor time of the runs that exited well, in milliseconds.
double MeanCpuMs(const std::vector<ProcessResult>& runs) {
  double sum = 0;
  int count = 0;
  for (const ProcessResult& run : runs)
    if (run.status == 0) {
      sum += run.cpu_seconds;
      ++count;
    }
  return count == 0 ? -1 : 1000 * sum / count;
}

// One picture's result and what it is compared with.
struct Job {
  const Image* reference;
  const std::vector<uint8_t>* covered;
  fs::path file;
  std::string picture;
};

// Scores each picture's result in parallel; a missing or malformed file has
// no score. With a suffix, each decoded result is also written as a PNG.
std::vector<std::optional<Scores>> ScoreAll(const std::vector<Job>& jobs, C64Format format,
                                            const C64Palette& palette,
                                            const std::string& png_suffix) {
  std::vector<std::optional<Scores>> results(jobs.size());
  const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (size_t i = t; i < jobs.size(); i += threads) {
        const auto bytes = ReadFile(jobs[i].file);
        if (!bytes) continue;
        const auto decoded = DecodeC64(*bytes, format, palette);
        if (!decoded) continue;
        results[i] = Compare(*jobs[i].reference, *decoded, *jobs[i].covered);
        if (!png_suffix.empty()) WritePng24(*decoded, jobs[i].file.string() + png_suffix);
      }
    });
  for (auto& thread : pool) thread.join();
  return results;
}

// Names the pictures without a result; when there is none at all, the
// first line the converter printed says why.
std::string Missing(const std::vector<Job>& jobs, const std::vector<std::optional<Scores>>& results,
                    const std::string& output = "") {
  std::string note;
  size_t missing = 0;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (!results[i]) {
      ++missing;
      note += (note.empty() ? "no result for " : ", ") + jobs[i].picture;
    }
  if (missing == jobs.size() && !jobs.empty()) {
    note = "no results";
    std::string line = output.substr(0, output.find('\n'));
    for (char& c : line)
      if (c == '|') c = '/';
    if (!line.empty()) note += ": " + line;
  }
  return note;
}

void WriteCsv(std::ofstream& csv, const std::string& format, const Row& row,
              const std::vector<Job>& jobs, const std::vector<std::optional<Scores>>& results) {
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!results[i]) continue;
    csv << format << ",\"" << row.name << "\"," << row.palette << "," << jobs[i].picture << ","
        << results[i]->ciede2000 << "," << results[i]->blurred_ciede2000 << "," << results[i]->ssim
        << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path work =
      options.work.empty() ? fs::temp_directory_path() / "mirvolt-quality" : fs::path(options.work);
  std::error_code error;
  fs::remove_all(work / "pictures", error);
  fs::remove_all(work / "out", error);
  fs::remove_all(work / "sources", error);
  fs::create_directories(work / "pictures", error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", (work / "pictures").c_str(), error.message().c_str());
    return 1;
  }

  // What the converter can do decides what a row that says nothing means.
  const ProcessResult help = RunProcess({options.converter, "--help"});
  if (help.status != 0) {
    std::fprintf(stderr, "%s --help failed: %s\n", options.converter.c_str(), help.output.c_str());
    return 1;
  }
  const bool has_palette = help.output.find("--palette") != std::string::npos;
  const bool has_classic = help.output.find("--classic") != std::string::npos;
  const bool has_no_fit = help.output.find("--no-fit") != std::string::npos;
  const std::string default_palette =
      options.default_palette.value_or(has_palette ? "pepto" : "classic");
  const bool default_fit = options.default_fit.value_or(has_no_fit);
  if (options.configs.empty()) {
    const std::string classic = has_classic ? "--classic --fit" : "--fit";
    options.configs = {{"classic, no dithering", classic},
                       {"classic, ordered", classic + " --dither ordered"},
                       {"classic, error diffusion", classic + " --dither error"}};
    if (has_classic) options.configs.emplace_back("defaults", "");
  }

  std::string photo_source, photo_problem;
  std::optional<fs::path> photographs;
  if (options.photographs)
    photographs = Photographs(work / "photographs", photo_source, photo_problem);
  PictureSet set =
      MakePictureSet((work / "pictures").string(), photographs ? photographs->string() : "");
  if (!options.only.empty())
    std::erase_if(set.pictures, [&](const SetPicture& picture) {
      return std::none_of(options.only.begin(), options.only.end(), [&](const std::string& prefix) {
        return picture.name.rfind(prefix, 0) == 0;
      });
    });
  for (const std::string& problem : set.problems)
    std::fprintf(stderr, "picture set: %s\n", problem.c_str());
  if (set.pictures.empty()) return 1;

  // The placed sources, made once for each placement.
  std::map<std::pair<bool, int>, std::vector<PlacedSource>> placed;
  // The placement a comparison uses: the panel's, or, for a fitted picture,
  // the one at the screen's own pixels.
  const auto ReferenceWidth = [&](bool fit, int pixel_width) {
    return fit && options.screen_reference ? 1 : pixel_width;
  };
  const auto references = [&](bool fit, int pixel_width) -> const std::vector<PlacedSource>& {
    auto& list = placed[{fit, pixel_width}];
    if (list.empty())
      for (const SetPicture& picture : set.pictures)
        list.push_back(PlaceSource(picture.path, fit, pixel_width, options.linear_fit));
    if (options.save_pictures) {
      const fs::path folder =
          work / "sources" / ((fit ? "fitted_" : "unfitted_") + std::to_string(pixel_width) + "px");
      fs::create_directories(folder, error);
      for (size_t p = 0; p < list.size(); ++p)
        WritePng24(list[p].image, (folder / (set.pictures[p].name + ".png")).string());
    }
    return list;
  };

  // The pixels a comparison counts: those the picture covers, less the
  // leftmost cells when they are left out.
  std::map<const PlacedSource*, std::vector<uint8_t>> fli_counted;
  const auto Counted = [&](const PlacedSource& source,
                           C64Format format) -> const std::vector<uint8_t>& {
    const bool fli = format == C64Format::Fli || format == C64Format::FliShort;
    if (!options.skip_left && !(options.fli_skip_left && fli)) return source.covered;
    auto [it, added] = fli_counted.try_emplace(&source, source.covered);
    if (added)
      for (int y = 0; y < source.image.height; ++y)
        for (int x = 0; x < FliBlankColumns; ++x)
          it->second[static_cast<size_t>(y * source.image.width + x)] = 0;
    return it->second;
  };

  std::ofstream csv(work / "per_picture.csv", std::ios::trunc);
  csv << "format,configuration,palette,picture,ciede2000,blurred_ciede2000,ssim\n";
  std::map<std::string, std::vector<Row>> tables;

  for (size_t c = 0; c < options.configs.size(); ++c) {
    const auto& [name, option_text] = options.configs[c];
    const std::vector<std::string> words = Words(option_text);
    const Reading reading = ReadOptions(words, default_palette, default_fit);
    const auto palette = PaletteByName(reading.palette);
    for (const FormatInfo& format : Formats()) {
      if (std::find(options.formats.begin(), options.formats.end(), format.name) ==
          options.formats.end())
        continue;
      Row row{name, reading.palette, "", {}, set.pictures.size()};
      if (!palette) {
        row.note = "unknown palette";
        tables[format.name].push_back(row);
        continue;
      }
      const fs::path out = work / "out" / std::to_string(c) / format.name;
      fs::create_directories(out, error);
      // One process per picture, as a user converting one picture runs
      // it, so that its processor time is that of the whole process.
      std::vector<std::vector<std::string>> commands;
      for (const SetPicture& picture : set.pictures) {
        std::vector<std::string> args = {options.converter};
        args.insert(args.end(), words.begin(), words.end());
        args.insert(args.end(), format.args.begin(), format.args.end());
        args.insert(args.end(), {"-q", "--force", "-j", "1", "-o", out.string(), picture.path});
        commands.push_back(std::move(args));
      }
      const std::vector<ProcessResult> runs = RunProcesses(commands, 4);
      const ProcessResult& run = runs.front();
      if (run.status != 0 && !run.output.empty())
        std::fprintf(stderr, "%s (%s): %s", name.c_str(), format.name.c_str(), run.output.c_str());
      row.cpu_ms = MeanCpuMs(runs);

      const auto& sources =
          references(reading.fit, ReferenceWidth(reading.fit, format.pixel_width));
      std::vector<Job> jobs;
      for (size_t p = 0; p < set.pictures.size(); ++p)
        jobs.push_back({&sources[p].image, &Counted(sources[p], format.format),
                        out / (set.pictures[p].name + format.extension), set.pictures[p].name});
      const auto results =
          ScoreAll(jobs, format.format, *palette, options.save_pictures ? ".png" : "");
      for (const auto& r : results)
        if (r) row.scores.push_back(*r);
      row.note = Missing(jobs, results, run.output);
      WriteCsv(csv, format.name, row, jobs, results);
      tables[format.name].push_back(row);
      // Black and white look the same in every palette.
      if (options.also_in != "none" && options.also_in != reading.palette &&
          format.format != C64Format::Hires) {
        Row shown{name + ", shown in " + options.also_in,
                  options.also_in,
                  "",
                  {},
                  set.pictures.size(),
                  row.cpu_ms};
        const auto again = ScoreAll(jobs, format.format, *PaletteByName(options.also_in), "");
        for (const auto& r : again)
          if (r) shown.scores.push_back(*r);
        shown.note = Missing(jobs, again, run.output);
        WriteCsv(csv, format.name, shown, jobs, again);
        tables[format.name].push_back(shown);
      }
    }
  }

  // retropixels converts the fitted multicolour sources, written as PNGs,
  // to Koala and FLI; it has no black and white hires.
  struct Variant {
    std::string name;
    std::vector<std::string> args;
    std::string format;                 // of this program's --formats
    std::vector<std::string> palettes;  // decoded in each
  };
  std::vector<Variant> variants;
  for (const Variant& variant : std::vector<Variant>{
           {"retropixels 0.8.1 default (Bayer 4 x 4, colodore)",
            {},
            "koala",
            {"pepto", "colodore"}},
           {"retropixels 0.8.1 -p pepto -r 0", {"-p", "pepto", "-r", "0"}, "koala", {"pepto"}},
           {"retropixels 0.8.1 -m fli (Bayer 4 x 4, colodore)",
            {"-m", "fli"},
            "fli",
            {"pepto", "colodore"}},
           {"retropixels 0.8.1 -m fli -p pepto -r 0",
            {"-m", "fli", "-p", "pepto", "-r", "0"},
            "fli",
            {"pepto"}},
       })
    if (std::find(options.formats.begin(), options.formats.end(), variant.format) !=
        options.formats.end())
      variants.push_back(variant);
  if (options.retropixels && !variants.empty()) {
    std::string reason;
    const auto program = Retropixels(work / "npm", reason);
    const auto& sources = references(true, ReferenceWidth(true, 2));
    // Its results are kept from run to run: a picture is converted again
    // only when its input changed, or its result is missing.
    fs::create_directories(work / "retropixels" / "in", error);
    std::vector<std::string> inputs;
    std::vector<bool> changed;
    for (size_t p = 0; p < set.pictures.size() && program; ++p) {
      const fs::path input = work / "retropixels" / "in" / (set.pictures[p].name + ".png");
      const fs::path fresh = input.string() + ".new";
      if (const std::string problem = WritePng24(sources[p].image, fresh.string());
          !problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
      const bool same = ReadFile(fresh) == ReadFile(input) && fs::exists(input);
      if (same) {
        fs::remove(fresh, error);
      } else {
        fs::rename(fresh, input, error);
      }
      inputs.push_back(input.string());
      changed.push_back(!same);
    }
    for (const Variant& variant : variants) {
      const bool fli = variant.format == "fli";
      std::string folder = "out";
      for (const std::string& arg : variant.args) folder += "_" + arg;
      const fs::path out = work / "retropixels" / folder;
      std::vector<std::vector<std::string>> commands;
      std::vector<size_t> run_for;  // the picture of each command
      std::vector<ProcessResult> runs(set.pictures.size());
      std::vector<Job> jobs;
      double cpu_ms = -1;
      if (program) {
        fs::create_directories(out, error);
        for (size_t p = 0; p < set.pictures.size(); ++p) {
          const fs::path file = out / (set.pictures[p].name + (fli ? ".fli" : ".kla"));
          const fs::path cpu = file.string() + ".cpu";  // its processor time, in seconds
          jobs.push_back({&sources[p].image,
                          &Counted(sources[p], fli ? C64Format::FliShort : C64Format::Koala), file,
                          set.pictures[p].name});
          if (!changed[p] && fs::exists(file) && (std::ifstream(cpu) >> runs[p].cpu_seconds)) {
            runs[p].status = 0;
            continue;
          }
          fs::remove(file, error);
          std::vector<std::string> command = {*program};
          command.insert(command.end(), variant.args.begin(), variant.args.end());
          command.insert(command.end(), {"--overwrite", "-o", file.string(), inputs[p]});
          commands.push_back(std::move(command));
          run_for.push_back(p);
        }
        const std::vector<ProcessResult> fresh = RunProcesses(commands, 4);
        for (size_t i = 0; i < fresh.size(); ++i) {
          runs[run_for[i]] = fresh[i];
          if (fresh[i].status == 0)
            std::ofstream(jobs[run_for[i]].file.string() + ".cpu") << fresh[i].cpu_seconds << "\n";
        }
        cpu_ms = MeanCpuMs(runs);
      }
      for (const std::string& palette_name : variant.palettes) {
        Row row{variant.name, palette_name, "", {}, set.pictures.size(), cpu_ms};
        if (!program) {
          row.note = reason;
        } else {
          const auto results = ScoreAll(jobs, fli ? C64Format::FliShort : C64Format::Koala,
                                        *PaletteByName(palette_name),
                                        options.save_pictures ? "." + palette_name + ".png" : "");
          for (const auto& r : results)
            if (r) row.scores.push_back(*r);
          row.note = Missing(jobs, results);
          WriteCsv(csv, variant.format, row, jobs, results);
        }
        tables[variant.format].push_back(row);
      }
    }
  }

  std::printf(
      "Picture quality: %zu pictures, each result decoded in its palette and compared with its "
      "source\n"
      "as the panel places it (fitted where the row fits). Mean CIEDE2000 per pixel; the same "
      "after a\n"
      "Gaussian blur of sigma %.1f px in linear light; luma SSIM (Rec. 601 luma, Gaussian window "
      "11 x 11,\n"
      "sigma 1.5). A row's palette and fitting are what its options say, else the converter's\n"
      "defaults: palette %s, %s. retropixels converts the fitted sources, written as PNGs.\n"
      "%s%s%s"
      "CPU ms: user and system time of one converter process per picture, its start and end "
      "included.\n",
      set.pictures.size(), BlurSigma, default_palette.c_str(),
      default_fit ? "fitted" : "not fitted",
      options.screen_reference
          ? "Fitted pictures are compared with their sources fitted to the screen's pixels, "
            "one source pixel each.\n"
          : "",
      options.skip_left       ? "Every format is compared without its three leftmost cells.\n"
      : options.fli_skip_left ? "FLI is compared without its three leftmost cells.\n"
                              : "",
      options.linear_fit ? "Fitted sources are shrunk by averaging linear light.\n" : "");
  if (photographs) {
    size_t count = 0;
    for (const SetPicture& picture : set.pictures) count += picture.name.rfind("photo_", 0) == 0;
    std::printf("Of them %zu photographs, from %s.\n", count, photo_source.c_str());
  } else if (options.photographs) {
    std::printf("No photographs: %s.\n", photo_problem.c_str());
  }
  for (const FormatInfo& format : Formats())
    if (tables.count(format.name)) PrintTable(format.title, tables[format.name]);
  PrintTargets(tables["koala"], tables["fli"]);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("\nEvery picture's figures: %s (%.1f s)\n", (work / "per_picture.csv").c_str(),
              seconds);
  return 0;
}
