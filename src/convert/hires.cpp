#include "convert/hires.h"

#include "convert/dither.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {
constexpr int White = 1;
}

void ConvertHiresPanel(CommodoreBitmap& bitmap) {
  HideMouse();
  for (int cell_row = 0; cell_row < CellRows; ++cell_row)
    for (int cell_column = 0; cell_column < CellColumns; ++cell_column)
      for (int r = 0; r < 8; ++r) {
        const int y = 8 * cell_row + r;
        uint8_t byte = 0;
        for (int k = 0; k < 8; ++k) {
          const int x = 8 * cell_column + k;
          // Only white sets a bit; black, and any colour the treatment did
          // not give (the cleared panel's grey), is black.
          const int v = GetPixel(PanelLeft + x, PanelTop + y) == White ? 1 : 0;
          byte = static_cast<uint8_t>(byte << 1 | v);
          PutPixel(PanelLeft + x, PanelTop + ConvertedDrop + y, v);
        }
        bitmap[BitmapOffset(8 * cell_column, y)] = byte;
      }
  ShowMouse();
}

ConversionResult ConvertHires() {
  App.ConversionFilesWhole = false;
  ScratchFileWriter file(scratch::Hires);
  CommodoreBitmap bitmap;
  ConvertHiresPanel(bitmap);
  if (ConversionResult dithered = DitherHires(bitmap); !dithered.ok()) return dithered;
  // The bitmap in one write; cell row after cell row, it is in bitmap order.
  ConversionResult result = file.Finish({bitmap});
  if (result.ok()) App.ConversionFilesWhole = true;
  return result;
}

}  // namespace mirvolt
