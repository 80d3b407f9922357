/*
 * Holds the program's one App object and turns its chosen palette into display colours. Colours
 * exist in two ranges: 8 bits a channel in the Rgb8Palette tables, and 6 bits in PaletteEntry for
 * the registers. CommodoreColours picks a table, DisplayColours narrows it, and
 * SetCommodorePalette writes the result to the registers; ReadDisplayPalette goes the other way,
 * from the registers into App.
 */
#include "state/app_state.h"

namespace mirvolt {

ApplicationState App;

// Assigns over the existing object, so references to App itself stay valid while its members
// return to their initial values.
void ResetApplicationState() { App = ApplicationState{}; }

const std::array<PaletteEntry, 16> CommodorePalette = {{
    {0, 0, 0},    {63, 63, 63}, {45, 5, 5},   {0, 42, 42},  {45, 0, 40},  {0, 35, 0},
    {0, 0, 50},   {60, 60, 20}, {63, 25, 5},  {30, 25, 0},  {63, 35, 35}, {20, 20, 20},
    {35, 35, 35}, {10, 60, 10}, {15, 30, 63}, {50, 50, 50},
}};

namespace {

// Repeats the top two bits at the bottom so the full range is reached: 63 becomes 255 and 45
// becomes 182. Shifting right by 2 gives the original back, so the classic colours pass through
// DisplayColours unchanged. The input must not exceed 63.
constexpr uint8_t Widen(uint8_t six_bit) { return static_cast<uint8_t>(six_bit << 2 | six_bit >> 4); }

Rgb8Palette WidenedClassic() {
  Rgb8Palette colours{};
  for (size_t i = 0; i < 16; ++i)
    colours[i] = {Widen(CommodorePalette[i].red), Widen(CommodorePalette[i].green),
                  Widen(CommodorePalette[i].blue)};
  return colours;
}

// Splits 0xRRGGBB into its channels: 0x68372B becomes 0x68, 0x37, 0x2B.
constexpr Rgb8Palette FromHex(const std::array<uint32_t, 16>& hex) {
  Rgb8Palette colours{};
  for (size_t i = 0; i < 16; ++i)
    colours[i] = {static_cast<uint8_t>(hex[i] >> 16), static_cast<uint8_t>(hex[i] >> 8 & 0xFF),
                  static_cast<uint8_t>(hex[i] & 0xFF)};
  return colours;
}

const Rgb8Palette ClassicColours = WidenedClassic();
constexpr Rgb8Palette PeptoColours = FromHex({0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86,
                                              0x588D43, 0x352879, 0xB8C76F, 0x6F4F25, 0x433900,
                                              0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5,
                                              0x959595});
constexpr Rgb8Palette ColodoreColours = FromHex({0x000000, 0xFFFFFF, 0x813338, 0x75CEC8, 0x8E3C97,
                                                 0x56AC4D, 0x2E2C9B, 0xEDF071, 0x8E5029, 0x553800,
                                                 0xC46C71, 0x4A4A4A, 0x7B7B7B, 0xA9FF9F, 0x706DEB,
                                                 0xB2B2B2});

}  // namespace

const Rgb8Palette& CommodoreColours(PaletteName palette) {
  switch (palette) {
    case PaletteName::Pepto:
      return PeptoColours;
    case PaletteName::Colodore:
      return ColodoreColours;
    // Classic leaves the switch and shares the final return with any value outside the
    // enumeration.
    case PaletteName::Classic:
      break;
  }
  return ClassicColours;
}

// Drops the low two bits of each channel: 0x68, 0x37, 0x2B become 26, 13, 10.
std::array<PaletteEntry, 16> DisplayColours(PaletteName palette) {
  const Rgb8Palette& colours = CommodoreColours(palette);
  std::array<PaletteEntry, 16> display{};
  // The colour registers take 6 bits a channel.
  for (size_t i = 0; i < 16; ++i)
    display[i] = PaletteEntry{static_cast<uint8_t>(colours[i][0] >> 2),
                              static_cast<uint8_t>(colours[i][1] >> 2),
                              static_cast<uint8_t>(colours[i][2] >> 2)};
  return display;
}

// Colour i goes to register registers[i], not to register i; ReadDisplayPalette must use the same
// mapping for its entries to line up. App.Palette has to be set before the call.
void SetCommodorePalette() {
  const DefaultPalette registers = GetDefaultPalette();
  const std::array<PaletteEntry, 16> display = DisplayColours(App.Palette);
  for (size_t i = 0; i < 16; ++i)
    SetRGBPalette(registers[i], display[i].red, display[i].green, display[i].blue);
}

// Stores what the registers hold at this moment, so it has to run again after a palette change for
// App.DisplayPalette to follow.
void ReadDisplayPalette() {
  const DefaultPalette registers = GetDefaultPalette();
  for (size_t i = 0; i < 16; ++i) App.DisplayPalette[i] = GetRGBPalette(registers[i]);
}

}  // namespace mirvolt
