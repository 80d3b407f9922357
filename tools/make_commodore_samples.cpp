// Makes the Commodore sample pictures from the sample BMPs in a folder, with
// the program's own conversion and Save code, so that every SHOW COMMODORE
// entry has a picture to show:
//
//   SUNSET.KOA  Koala Painter, the multicolour conversion of SUNSET.BMP
//   SUNSET.FLI  FLI, the FLI conversion of SUNSET.BMP
//   RINGS.HIR   hires, the "Black & White" conversion of RINGS.BMP
//   TILES.PIC   Advanced Art Studio, laid out from the multicolour
//               conversion of TILES.BMP, with a light blue border
//
// Usage: make_commodore_samples FOLDER (the repository's samples/ folder;
// `make samples` runs it there). The files are the same on every run.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "commodore/picture_files.h"
#include "convert/colour_match.h"
#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "platform/whole_file.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {

// The colour the Commodore 64 gives its border when it starts: Art Studio
// files carry one, and a border that differs from the background shows
// that a viewer reads the background from the right byte.
constexpr uint8_t StartUpBorder = 14;

enum class Output : uint8_t { Koala, Fli, Hires, ArtStudio };

struct Sample {
  const char* picture;  // the BMP, without extension
  uint8_t mode;
  uint8_t format;
  Output output;
  const char* file_name;
};

constexpr Sample Samples[] = {
    {"SUNSET", ModeColour, FormatMultiColour, Output::Koala, "SUNSET.KOA"},
    {"SUNSET", ModeColour, FormatFli, Output::Fli, "SUNSET.FLI"},
    {"RINGS", ModeBlackWhite, FormatMultiColour, Output::Hires, "RINGS.HIR"},
    {"TILES", ModeColour, FormatMultiColour, Output::ArtStudio, "TILES.PIC"},
};

bool Fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "make_commodore_samples: %s: %s\n", what.c_str(), why.c_str());
  return false;
}

// Loads the picture into the cleared panels and converts it as the main
// screen does with these settings.
bool Convert(const Sample& sample) {
  App.PictureName = sample.picture;
  App.ConversionMode = sample.mode;
  App.TargetFormat = sample.format;
  HideMouse();
  ClearPanels();
  BmpResult loaded = OpenBmpPicture();
  if (loaded.ok()) {
    BuildColourMap();
    loaded = DrawOriginalPanel();
  }
  if (!loaded.ok()) return Fail(std::string(sample.picture) + ".BMP", loaded.error);

  ConversionResult converted;
  if (sample.mode == ModeBlackWhite)
    converted = ConvertHires();
  else if (sample.format == FormatFli)
    converted = ConvertFli();
  else
    converted = ConvertMulticolour();
  if (!converted.ok()) return Fail(converted.heading, converted.error);
  App.ConvertedMode = sample.mode;
  App.ConvertedFormat = sample.format;
  return true;
}

bool Make(const Sample& sample) {
  if (!Convert(sample)) return false;
  PictureFileResult file;
  if (sample.output == Output::ArtStudio) {
    MulticolourData data;
    file = ReadMulticolourScratch(data);
    if (file.ok())
      file.bytes =
          ArtStudioFile(data.bitmap, data.screen, data.colour, StartUpBorder, App.BackgroundColour);
  } else {
    const auto kind = SavedKindOf(App.ConvertedMode, App.ConvertedFormat);
    if (!kind) return Fail(sample.file_name, "no conversion");
    file = ComposeSavedFile(*kind, App.BackgroundColour);
  }
  if (!file.ok()) return Fail(file.heading, file.error);
  if (const int error = WriteFileWhole(sample.file_name, file.bytes, ExistingTarget::Replace))
    return Fail(sample.file_name, std::strerror(error));
  std::printf("%s: %zu bytes\n", sample.file_name, file.bytes.size());
  return true;
}

int Run(const char* folder) {
  if (::chdir(folder) != 0) {
    Fail(folder, std::strerror(errno));
    return 1;
  }
  HeadlessBackend backend;
  SetBackend(&backend);
  CreateScratchFolder();
  ResetApplicationState();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  ReadDisplayPalette();
  bool ok = true;
  for (const Sample& sample : Samples) ok = Make(sample) && ok;
  RemoveScratchFolder();
  SetBackend(nullptr);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace mirvolt

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_commodore_samples FOLDER\n");
    return 2;
  }
  return mirvolt::Run(argv[1]);
}
