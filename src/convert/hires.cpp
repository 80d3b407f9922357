#include "convert/hires.h"

#include "convert/best.h"
#include "convert/dither.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {
constexpr int White = 1;
}

CommodoreBitmap ClassicHires(const PanelPicture& panel, DitherMethod dither) {
  CommodoreBitmap bitmap{};
  for (int y = 0; y < PictureHeight; ++y)
    for (int cell_column = 0; cell_column < CellColumns; ++cell_column) {
      uint8_t byte = 0;
      for (int k = 0; k < 8; ++k) {
        // Only white sets a bit; black, and any colour the treatment did
        // not give (the cleared panel's grey), is black.
        const int v = panel.Shown(8 * cell_column + k, y) == White ? 1 : 0;
        byte = static_cast<uint8_t>(byte << 1 | v);
      }
      bitmap[BitmapOffset(8 * cell_column, y)] = byte;
    }
  DitherHires(dither, panel, bitmap);
  return bitmap;
}

void ConvertHiresPanel(CommodoreBitmap& bitmap) {
  PanelPicture panel;
  ReadPanelPicture(false, panel);
  bitmap = ClassicHires(panel, DitherMethod::None);
  DrawConvertedPanel(HiresPixels(bitmap));
}

ConversionResult ConvertHires() {
  App.ConversionFilesWhole = false;
  ScratchFileWriter file(scratch::Hires);
  const DitherMethod dither = ConversionSettings.dither;
  PanelPicture panel;
  const bool best = App.Quality == ConversionQuality::Best;
  if (ConversionResult read = ReadPanelPicture(best || dither != DitherMethod::None, panel);
      !read.ok())
    return read;
  const CommodoreBitmap bitmap =
      best ? BestHires(panel, CurrentBestOptions()) : ClassicHires(panel, dither);
  DrawConvertedPanel(HiresPixels(bitmap));
  // The bitmap in one write; cell row after cell row, it is in bitmap order.
  ConversionResult result = file.Finish({bitmap});
  if (result.ok()) App.ConversionFilesWhole = true;
  return result;
}

}  // namespace mirvolt
