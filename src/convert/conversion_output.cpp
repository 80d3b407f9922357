#include "convert/conversion_output.h"

#include <cstring>

#include "platform/graphics.h"
#include "platform/scratch.h"

namespace mirvolt {

void DrawConvertedPair(int m, int y, uint8_t colour) {
  const int x = PanelLeft + 2 * m;
  PutPixel(x, y + ConvertedDrop, colour);
  PutPixel(x + 1, y + ConvertedDrop, colour);
}

ScratchFileWriter::ScratchFileWriter(std::string_view name) : name_(name) {
  open_error_ = file_.Open(ScratchPath(name), File::Access::CreateTruncate);
}

ConversionResult ScratchFileWriter::Finish(std::initializer_list<FileBlock> blocks) {
  int error = open_error_;
  for (const FileBlock block : blocks) {
    if (error != 0) break;
    error = file_.Write(block);
  }
  // A file that was opened is closed even after a failed write; the first
  // failure is the one reported.
  if (file_.IsOpen()) {
    const int close_error = file_.Close();
    if (error == 0) error = close_error;
  }
  if (error == 0) return {};
  return ConversionResult{"Cannot write " + name_, std::strerror(error)};
}

}  // namespace mirvolt
