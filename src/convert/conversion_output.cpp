#include "convert/conversion_output.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/scratch.h"

namespace mirvolt {

void DrawConvertedBand(int cell_row, const ConvertedBand& band) {
  for (size_t r = 0; r < band.size(); ++r)
    PutPixelRow(PanelLeft, PanelTop + ConvertedDrop + 8 * cell_row + static_cast<int>(r), band[r]);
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
