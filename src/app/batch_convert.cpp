#include "app/batch_convert.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/main_screen.h"
#include "app/save_command.h"
#include "commodore/picture_files.h"
#include "platform/devices.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/events.h"

namespace mirvolt {
namespace {

// The scratch files a conversion may leave, removed when the session ends.
constexpr std::string_view ScratchNames[] = {"FBits.tmp", "Kolory1.tmp", "Kolory2.tmp", "FFLI.tmp",
                                             "Hires.tmp"};

// No script: a wait for input would never end, so the backend ends it at
// once, which a batch reports as a failure instead of hanging.
HeadlessBackend* session_backend = nullptr;

BatchOutcome Refused(std::string reason) {
  return {BatchOutcome::Kind::Refused, std::move(reason)};
}

// A message box's two parts on one line.
std::string Heading(const std::string& heading, const std::string& reason) {
  return heading.empty() ? reason : heading + ": " + reason;
}

// The BMP picture of `job`, loaded and converted as the main screen does.
PictureFileResult ConvertPcPicture(const BatchJob& job, const BatchOptions& options) {
  App.ConversionMode = options.mode;
  App.TargetFormat = options.format;
  App.FliOffset = options.fli_offset;
  App.ConvertOn = 1;
  App.FliMarkersShown = 0;
  App.PictureName = job.stem;
  HideMouse();
  ConversionResult result = DrawPicture();
  ShowMouse();
  if (!result.ok()) return {{}, result.heading, result.error};
  App.ConvertedFormat = FormatRedo;
  result = ConvertWhenDue();
  if (!result.ok()) return {{}, result.heading, result.error};
  // The bytes Save writes for the conversion now on the screen.
  return ComposeShownConversion();
}

}  // namespace

std::string OpenBatchSession() {
  static HeadlessBackend backend;
  session_backend = &backend;
  SetBackend(session_backend);
  ResetDevices();
  ResetEventState();
  ResetApplicationState();
  ResetConverters();
  try {
    CreateScratchFolder();
  } catch (const FatalError& error) {
    SetBackend(nullptr);
    return FatalLine(error);
  }
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  ReadDisplayPalette();
  DrawMainScreen();
  return {};
}

void CloseBatchSession() {
  for (const auto name : ScratchNames) ::unlink(ScratchPath(name).c_str());
  RemoveScratchFolder();
  SetBackend(nullptr);
}

BatchOutcome ConvertJob(const BatchJob& job, const BatchOptions& options) {
  if (!job.refusal.empty()) return Refused(job.refusal);
  // An existing output, in any letter case, is kept unless replacing was
  // asked for; then it is replaced under its own name, so that no two files
  // differ only in case.
  const bool existing = !job.existing_output.empty();
  const std::string target_name = existing ? job.existing_output : job.output_name;
  const std::string target = job.output_folder + "/" + target_name;
  const std::string shown = BesidePath(job.output_shown, target_name);
  if (existing && !options.force) return {BatchOutcome::Kind::Kept, shown};
  if (::chdir(job.folder.c_str()) != 0)
    return Refused("cannot open its folder: " + std::string(std::strerror(errno)));

  PictureFileResult file;
  try {
    if (job.kind == InputKind::PcPicture) {
      file = ConvertPcPicture(job, options);
    } else {
      file = {{}, "Cannot convert " + job.file_name, "reading Commodore pictures is not built yet"};
    }
  } catch (const FatalError& error) {
    file = {{}, "", FatalLine(error)};
  } catch (const QuitRequested&) {
    ResetDevices();
    file = {{}, "Cannot convert " + job.file_name, "the conversion waited for input"};
  }
  if (!file.ok()) return Refused(Heading(file.heading, file.error));

  // Whole or not at all, as Save writes; without --force a file that
  // appeared meanwhile under that name is kept, never replaced.
  const int error =
      WriteFileWhole(target, file.bytes, existing ? ExistingTarget::Replace : ExistingTarget::Keep);
  if (error == EEXIST && !existing) return {BatchOutcome::Kind::Kept, shown};
  if (error != 0) return Refused(Heading("Cannot write " + target_name, std::strerror(error)));
  return {BatchOutcome::Kind::Written, shown};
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
