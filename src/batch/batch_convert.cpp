#include "batch/batch_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "batch/batch_disk.h"
#include "commodore/bmp_writer.h"
#include "commodore/picture_files.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_renderers.h"
#include "convert/best.h"
#include "convert/colour_match.h"
#include "convert/conversion_output.h"
#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "picture/bmp_reader.h"
#include "picture/picture_file.h"
#include "platform/devices.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/menu.h"

namespace mirvolt {
namespace {

// No script: a wait for input would never end, so the backend ends it at
// once, which a batch reports as a failure instead of hanging. The viewer
// draws Commodore pictures on it; a PC picture never touches it.
HeadlessBackend* session_backend = nullptr;
bool viewer_ready = false;

// A group is written once it holds this many files, or once its first file
// has waited this long: 64 files written out together take a fraction of
// the time of 64 flushes one after the other, and a slow conversion still
// shows its lines as they come.
constexpr size_t GroupFiles = 64;
constexpr auto GroupWait = std::chrono::milliseconds(100);

BatchOutcome Refused(std::string reason) {
  return {BatchOutcome::Kind::Refused, std::move(reason)};
}

// A message box's two parts on one line.
std::string Heading(const std::string& heading, const std::string& reason) {
  return heading.empty() ? reason : heading + ": " + reason;
}

// The PC picture of `job` converted as the main screen loads and converts
// it, in memory: the picture decoded, the panel's picture made from its
// rows as the panel would show it, the program's conversion of that, and
// the file Save writes for the result.
PictureFileResult ConvertPcPicture(const BatchJob& job, const BatchOptions& options) {
  App.ConversionMode = options.mode;
  const bool best = options.quality == ConversionQuality::Best;
  // Placed as CurrentFitRequest places it for the same switches.
  const FitRequest request{options.fit, options.mode == ModeBlackWhite ? 1 : 2, best};
  const std::string heading = "Cannot load " + job.file_name;
  // The file is opened by its whole name, whatever its kind.
  BmpResult read = OpenPictureFileOnce(job.file_name, request);
  PixelBuffer pixels;
  if (read.ok()) {
    BuildColourMap();
    read = ReadBmpPixelData(pixels);
  }
  CloseBmpPicture();
  if (!read.ok()) return {{}, heading, read.error};

  const PanelPicture panel =
      DecodedPanelPicture(pixels, best || options.dither != DitherMethod::None);
  // The options the program's switches give the best conversion.
  BestOptions chosen;
  chosen.palette = CommodoreColours(options.palette);
  chosen.mode = options.mode;
  chosen.dither = options.dither;
  switch (SavedKindOf(options.mode, options.format).value_or(SavedKind::Koala)) {
    case SavedKind::Koala: {
      const MulticolourPicture picture =
          best ? BestMulticolour(panel, chosen) : ClassicMulticolour(panel, options.dither);
      return {KoalaFile(picture.bitmap, picture.screen, picture.colour, picture.background), {},
              {}};
    }
    case SavedKind::Fli:
      return {FliFile(best ? BestFli(panel, options.fli_offset, chosen)
                           : ClassicFli(panel, options.fli_offset, options.dither)),
              {},
              {}};
    case SavedKind::Hires:
      break;
  }
  return {HiresFile(best ? BestHires(panel, chosen) : ClassicHires(panel, options.dither)), {},
          {}};
}

// The viewer's screen, set up once a Commodore picture comes: the display
// in the program's 640 x 480 mode, left blank, from which the viewer
// switches to its own.
void PrepareViewer() {
  if (viewer_ready) return;
  SetBackend(session_backend);
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  viewer_ready = true;
}

// The viewer's way to each Commodore kind: the SHOW COMMODORE entry that
// shows it and its loader.
struct CommodoreShow {
  InputKind kind;
  uint16_t choice;
  ViewerOutcome (*show)(std::string_view file_name);
  std::string_view what;  // for the refusal, with its article
};
constexpr CommodoreShow CommodoreShows[] = {
    {InputKind::Koala, ChoiceKoala, ShowKoalaFile, "a Koala"},
    {InputKind::ArtStudio, ChoiceArtStudio, ShowArtStudioFile, "an Advanced Art Studio"},
    {InputKind::Fli, ChoiceFli, ShowFliFile, "an FLI"},
    {InputKind::Hires, ChoiceHires, ShowHiresFile, "a hires"},
};

// The Commodore picture of `job`, shown by the viewer as its SHOW COMMODORE
// entry shows it and kept as Conv. to PC keeps it.
PictureFileResult ConvertCommodorePicture(const BatchJob& job) {
  const auto* show = std::find_if(std::begin(CommodoreShows), std::end(CommodoreShows),
                                  [&](const CommodoreShow& s) { return s.kind == job.kind; });
  const std::string heading = "Cannot show " + job.file_name;
  // Each picture starts from cleared viewer buffers, so that nothing of the
  // one before shows through, whichever process converts it.
  ResetViewerBuffers();
  PrepareViewer();
  App.ConvToPcFlag = 1;  // the loaders then leave the waiting to the caller
  const ViewerOutcome outcome = show->show(job.file_name);
  PictureFileResult result;
  if (!outcome.ok()) {
    result = {{}, outcome.heading, outcome.error};
  } else if (outcome.refused) {
    // The viewer showed "No GFX files selected", and Conv. to PC writes
    // nothing for such a file; a batch says why.
    std::error_code error;
    const auto size = std::filesystem::file_size(ResolvePath(job.file_name), error);
    result = {{},
              heading,
              "No GFX files selected: " +
                  (error        ? std::string("its size")
                   : size == 1 ? std::string("1 byte")
                               : std::to_string(size) + " bytes") +
                  " is no size of " + std::string(show->what) + " picture"};
  } else {
    result.bytes = ViewerPictureBmp(show->choice);
    if (result.bytes.empty()) result = {{}, heading, "the viewer showed no picture"};
  }
  return result;
}

}  // namespace

std::string OpenBatchSession() {
  static HeadlessBackend backend;
  session_backend = &backend;
  viewer_ready = false;
  SetBackend(session_backend);
  ResetDevices();
  ResetEventState();
  ResetApplicationState();
  // The colours the program's display gives back once its palette is set.
  App.DisplayPalette = DisplayColours(App.Palette);
  return {};
}

void CloseBatchSession() {
  ScreenStrips = {};
  SetBackend(nullptr);
  viewer_ready = false;
}

void BatchWriter::Convert(size_t index, const BatchJob& job, const BatchOptions& options) {
  Waiting entry;
  entry.index = index;
  entry.outcome = Refused(job.refusal);
  auto settle = [&](BatchOutcome outcome) {
    entry.outcome = std::move(outcome);
    waiting_.push_back(std::move(entry));
  };
  if (!job.refusal.empty()) return settle(Refused(job.refusal));
  // An existing output, in any letter case, is kept unless replacing was
  // asked for; then it is replaced under its own name, so that no two files
  // differ only in case.
  const bool existing = !job.existing_output.empty();
  const std::string target_name = existing ? job.existing_output : job.output_name;
  const std::string target = job.output_folder + "/" + target_name;
  const std::string shown = BesidePath(job.output_shown, target_name);
  // A folder of that name is never replaced, and it is no output to keep.
  if (existing && IsFolder(target)) return settle(Refused(shown + " is a folder"));
  if (existing && !options.force) return settle({BatchOutcome::Kind::Kept, shown});
  if (::chdir(job.folder.c_str()) != 0)
    return settle(Refused("cannot open its folder: " + std::string(std::strerror(errno))));

  // The Commodore colours shown, matched against and written: those the
  // program's display gives back for the palette, and the viewer's too.
  if (App.Palette != options.palette) {
    App.Palette = options.palette;
    App.DisplayPalette = DisplayColours(App.Palette);
    if (viewer_ready) SetCommodorePalette();
  }
  PictureFileResult file;
  try {
    if (job.kind == InputKind::PcPicture) {
      file = ConvertPcPicture(job, options);
    } else if (options.prg) {
      file = ReadCommodorePicture(job);
    } else {
      file = ConvertCommodorePicture(job);
    }
    if (options.prg && file.ok()) file = ViewerOfJob(job, options, file.bytes);
  } catch (const FatalError& error) {
    file = {{}, "", FatalLine(error)};
  } catch (const QuitRequested&) {
    ResetDevices();
    file = {{}, "Cannot convert " + job.file_name, "the conversion waited for input"};
  }
  // Back to the program's mode after the viewer, also when a picture
  // failed there, so that the next one enters the viewer from it; the
  // strips the viewer kept of the blank screen are let go, not drawn.
  if (viewer_ready && CurrentMode() != DisplayMode::Colour16) {
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    ScreenStrips = {};
  }
  if (!file.ok()) return settle(Refused(Heading(file.heading, file.error)));

  // Whole or not at all, as Save writes. A file that appeared meanwhile
  // under that name is replaced with --force and kept without it; a folder
  // that appeared is refused either way.
  const bool replacing = options.force;
  const int error =
      group_.Add(target, file.bytes, replacing ? ExistingTarget::Replace : ExistingTarget::Keep);
  if (error == EISDIR || (error == EEXIST && IsFolder(target)))
    return settle(Refused(shown + " is a folder"));
  if (error == EEXIST) return settle({BatchOutcome::Kind::Kept, shown});
  if (error != 0) return settle(Refused(Heading("Cannot write " + target_name, std::strerror(error))));
  if (group_.size() == 1) first_ = std::chrono::steady_clock::now();
  entry.written = true;
  entry.replacing = replacing;
  entry.target_name = target_name;
  entry.target = target;
  entry.shown = shown;
  settle({BatchOutcome::Kind::Written, shown});
}

bool BatchWriter::Due() const {
  return group_.size() >= GroupFiles ||
         (group_.size() > 0 && std::chrono::steady_clock::now() - first_ >= GroupWait);
}

std::vector<std::pair<size_t, BatchOutcome>> BatchWriter::Flush() {
  const std::vector<int> errors = group_.Commit();
  std::vector<std::pair<size_t, BatchOutcome>> outcomes;
  size_t file = 0;
  for (Waiting& entry : waiting_) {
    if (entry.written) {
      const int error = file < errors.size() ? errors[file++] : EIO;
      if (error == EISDIR || (error == EEXIST && IsFolder(entry.target))) {
        entry.outcome = Refused(entry.shown + " is a folder");
      } else if (error == EEXIST && !entry.replacing) {
        entry.outcome.kind = BatchOutcome::Kind::Kept;
      } else if (error != 0) {
        entry.outcome = Refused(Heading("Cannot write " + entry.target_name, std::strerror(error)));
      }
    }
    outcomes.emplace_back(entry.index, std::move(entry.outcome));
  }
  waiting_.clear();
  return outcomes;
}

std::string OutcomeLine(const BatchJob& job, const BatchOutcome& outcome) {
  switch (outcome.kind) {
    case BatchOutcome::Kind::Written:
      return outcome.text;
    case BatchOutcome::Kind::Kept:
      return "mirvolt-convert: " + outcome.text + " exists, kept (--force replaces it)";
    case BatchOutcome::Kind::Refused:
      break;
  }
  return "mirvolt-convert: " + job.input + ": " + outcome.text;
}

}  // namespace mirvolt
