#include "state/app_state.h"

namespace mirvolt {

ApplicationState App;

void ResetApplicationState() { App = ApplicationState{}; }

const std::array<PaletteEntry, 16> CommodorePalette = {{
    {0, 0, 0},    {63, 63, 63}, {45, 5, 5},   {0, 42, 42},  {45, 0, 40},  {0, 35, 0},
    {0, 0, 50},   {60, 60, 20}, {63, 25, 5},  {30, 25, 0},  {63, 35, 35}, {20, 20, 20},
    {35, 35, 35}, {10, 60, 10}, {15, 30, 63}, {50, 50, 50},
}};

void SetCommodorePalette() {
  const DefaultPalette registers = GetDefaultPalette();
  for (size_t i = 0; i < 16; ++i) {
    const PaletteEntry& colour = CommodorePalette[i];
    SetRGBPalette(registers[i], colour.red, colour.green, colour.blue);
  }
}

void ReadDisplayPalette() {
  const DefaultPalette registers = GetDefaultPalette();
  for (size_t i = 0; i < 16; ++i) App.DisplayPalette[i] = GetRGBPalette(registers[i]);
}

}  // namespace mirvolt
