#include "app/save_command.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/message_box.h"
#include "commodore/picture_files.h"
#include "commodore/viewer_prg.h"
#include "platform/files.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/events.h"

namespace mirvolt {

namespace {

// The kind of the conversion on the screen; when none is finished, the kind
// the settings would make, so that the boxes can still name a file.
SavedKind KindToSave() {
  if (const auto kind = SavedKindOf(App.ConvertedMode, App.ConvertedFormat)) return *kind;
  return SavedKindOf(App.ConversionMode, App.TargetFormat).value_or(SavedKind::Koala);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Asks whether `name` may be replaced; only Y (either case) says yes.
bool UserAllowsReplacing(const std::string& name) {
  ShowMessageText(name + " exists. Replace it? (Y/N)");
  return Event.MouseEvent == 0 && (Event.LastKey == 'Y' || Event.LastKey == 'y');
}

}  // namespace

std::string SavedFileName() { return App.PictureName + std::string(SavedExtension(KindToSave())); }

PictureFileResult ComposeShownConversion() {
  const std::optional<SavedKind> kind = SavedKindOf(App.ConvertedMode, App.ConvertedFormat);
  if (!kind || !App.ConversionFilesWhole) {
    // What the screen shows never reached the scratch files whole, so a
    // file made from them would not be the picture the user sees.
    return {{}, "Cannot save " + SavedFileName(), "The conversion could not be written whole"};
  }
  return ComposeSavedFile(*kind, App.BackgroundColour);
}

namespace {

// Writes `file` as `name` in the current folder, each outcome in a box.
void SaveAs(const std::string& name, const PictureFileResult& file) {
  if (!file.ok()) {
    ShowFileMessage(file.heading, file.error);
    return;
  }

  // A file of that name in another letter case is the same file to the
  // user: it is the one asked about and replaced, under its own name.
  std::string path = name;
  ExistingTarget existing = ExistingTarget::Keep;
  if (const auto found = FindEntry(".", name)) {
    const std::string existing_name = BaseName(*found);
    if (!UserAllowsReplacing(existing_name)) return;
    path = existing_name;
    existing = ExistingTarget::Replace;
  }

  if (const int error = WriteFileWhole(path, file.bytes, existing); error != 0) {
    ShowFileMessage("Cannot write " + BaseName(path), FileErrorMessage(error));
    return;
  }
  ShowMessageBox(std::vector<std::string>{"The conversion is saved as", BaseName(path)});
}

}  // namespace

std::string SavedPrgName() { return App.PictureName + ".PRG"; }

PictureFileResult ComposeShownConversionPrg() {
  PictureFileResult file = ComposeShownConversion();
  if (!file.ok()) {
    // A scratch file that failed keeps its own name in the heading.
    if (file.heading == "Cannot save " + SavedFileName()) file.heading = "Cannot save " + SavedPrgName();
    return file;
  }
  PrgResult prg = MakeViewerPrg(ViewerKindOf(KindToSave()), file.bytes);
  if (!prg.ok()) return {{}, "Cannot save " + SavedPrgName(), prg.error};
  return {std::move(prg.bytes), {}, {}};
}

void SaveConversion() { SaveAs(SavedFileName(), ComposeShownConversion()); }

void SaveConversionPrg() { SaveAs(SavedPrgName(), ComposeShownConversionPrg()); }

}  // namespace mirvolt
