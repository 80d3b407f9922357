#include "app/conv_to_pc.h"

#include <cstring>
#include <vector>

#include "app/main_screen.h"
#include "app/message_box.h"
#include "commodore/bmp_writer.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "ui/menu.h"

namespace mirvolt {

namespace {

struct KeptPicture {
  std::string base;    // the name without extension
  std::string folder;  // where it is written; empty for the current folder
  std::vector<uint8_t> bmp;
};
KeptPicture kept;

constexpr std::string_view BmpExtension = ".BMP";

}  // namespace

void KeepViewerPicture(uint16_t choice) {
  kept = {};
  std::vector<uint8_t> bmp = ViewerPictureBmp(choice);
  if (bmp.empty()) return;
  kept.base = choice == ChoiceCurrent ? App.PictureName : App.ViewerFileName;
  if (choice != ChoiceCurrent) kept.folder = App.ViewerFolder;
  kept.bmp = std::move(bmp);
}

bool ViewerPictureKept() { return !kept.bmp.empty(); }

void WriteKeptPicture() {
  if (!ViewerPictureKept()) return;
  const KeptPicture picture = std::move(kept);
  kept = {};
  const BmpWriteResult written =
      WriteNewBmp(picture.base, picture.bmp, picture.folder.empty() ? "." : picture.folder);
  if (written.error != 0) {
    ShowFileMessage("Cannot write " + written.name, FileErrorMessage(written.error));
    return;
  }
  ShowMessageBox(std::vector<std::string>{"The picture is saved as", written.name});
  // The new picture is loaded from its folder, where Save then writes.
  if (!EnterPictureFolder(picture.folder)) return;
  App.PictureName = written.name.substr(0, written.name.size() - BmpExtension.size());
  // The new BMP is the picture now, not a file chosen earlier under its name.
  App.PictureFileName = written.name;
  HideMouse();
  LoadPicture();
}

void ResetConvToPc() { kept = {}; }

}  // namespace mirvolt
