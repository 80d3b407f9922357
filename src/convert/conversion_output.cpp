#include "convert/conversion_output.h"

#include <cerrno>
#include <cstring>

#include "picture/bmp_reader.h"
#include "picture/panel_source.h"
#include "picture/picture_file.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"

namespace mirvolt {

namespace {

// The picture's own colours under the panel, from its pixel data, where the
// panel shows `panel.shown`: in 8 bits, as the file gives them.
void TakeSourceColours(const PixelBuffer& pixels, PanelPicture& panel) {
  PanelSourceGrid grid = PanelSourceColours(pixels, panel.shown);
  panel.colours.resize(grid.colours8.size());
  for (size_t i = 0; i < grid.colours8.size(); ++i)
    panel.colours[i] = Rgb8{grid.colours8[i][0], grid.colours8[i][1], grid.colours8[i][2]};
  panel.covered = std::move(grid.covered);
}

}  // namespace

ConversionResult ReadPanelPicture(bool with_colours, PanelPicture& panel) {
  panel.shown.resize(static_cast<size_t>(PanelPictureWidth * PanelPictureHeight));
  // The pointer is no part of the picture.
  HideMouse();
  for (int y = 0; y < PanelPictureHeight; ++y)
    for (int x = 0; x < PanelPictureWidth; ++x)
      panel.shown[static_cast<size_t>(y * PanelPictureWidth + x)] =
          static_cast<uint8_t>(GetPixel(PanelLeft + x, PanelTop + y));
  ShowMouse();
  panel.colours.clear();
  panel.covered.clear();
  if (!with_colours) return {};
  PixelBuffer pixels;
  const BmpResult read = ReadBmpPixels(pixels);
  if (!read.ok()) return ConversionResult{"Cannot load " + PictureFilePath(), read.error};
  TakeSourceColours(pixels, panel);
  return {};
}

ConversionResult ReadPanelForConversion(PanelPicture& panel) {
  return ReadPanelPicture(
      App.Quality == ConversionQuality::Best || App.Dither != DitherMethod::None, panel);
}

PanelPicture DecodedPanelPicture(const PixelBuffer& pixels, bool with_colours) {
  PanelPicture panel;
  panel.shown = PanelColourNumbers(pixels);
  if (with_colours) TakeSourceColours(pixels, panel);
  return panel;
}

void DrawConvertedPanel(const std::vector<uint8_t>& pixels) {
  HideMouse();
  const std::span<const uint8_t> all(pixels);
  for (int y = 0; y < PanelPictureHeight; ++y)
    PutPixelRow(PanelLeft, PanelTop + ConvertedDrop + y,
                all.subspan(static_cast<size_t>(y * PanelPictureWidth), PanelPictureWidth));
  ShowMouse();
}

ScratchFileWriter::ScratchFileWriter(std::string_view name) : name_(name) {
  open_error_ = file_.Open(ScratchPath(name), File::Access::CreateOverwrite);
}

ConversionResult ScratchFileWriter::Finish(std::initializer_list<FileBlock> blocks) {
  int error = open_error_;
  int64_t size = 0;
  for (const FileBlock block : blocks) {
    if (error != 0) break;
    error = file_.Write(block);
    size += static_cast<int64_t>(block.size());
  }
  // The old content was written over, not emptied first: whatever lay
  // beyond the new end goes now.
  if (error == 0) error = file_.Truncate(size);
  // A file that was opened is closed even after a failed write; the first
  // failure is the one reported.
  if (file_.IsOpen()) {
    const int close_error = file_.Close();
    if (error == 0) error = close_error;
  }
  if (error == 0) return {};
  // The scratch file's name means nothing to the user; where there is no
  // room does.
  if (error == ENOSPC || error == EDQUOT)
    return ConversionResult{"The scratch folder is full",
                            ScratchFolder() + " has no space left (TMPDIR names another place)"};
  return ConversionResult{"Cannot write " + name_, FileErrorMessage(error)};
}

}  // namespace mirvolt
