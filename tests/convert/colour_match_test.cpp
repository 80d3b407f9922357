/*
 * Checks how a colour is matched to one of the sixteen display colours: by the sum of its three
 * channel differences, among the candidates its treatment allows, with the lowest number winning a
 * tie. MatchColour applies the rule directly and takes mode and palette as arguments, while
 * BuildColourMap and MatchTrueColour work from the state in App, so MatchTrueColour is held to
 * MatchColour's answers. After a change of mode, display colours or BmpPalette, BuildColourMap has
 * to run before ColourMap or MatchTrueColour is used.
 */
#include "convert/colour_match.h"

#include <gtest/gtest.h>

#include "state/app_state.h"
#include "picture/bmp_reader.h"

namespace mirvolt {
namespace {

// The main screen's colours as the program reads them back at start-up.
void StartScreen() {
  ResetApplicationState();
  ResetBmpReader();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  // Comes last, so that it reads back the Commodore colours set just above.
  ReadDisplayPalette();
}

struct MatchCase {
  PaletteEntry colour;
  uint8_t mode;
  uint8_t expected;
  const char* why;
};

// In the rows called grey by the sum rule, green and blue add up to twice red: 20 + 0 = 2 x 10. In
// {30, 20, 10} they give 30 against 60, so brown may win there.
const MatchCase MatchCases[] = {
    {{0, 0, 25}, ModeColour, 0, "not grey; black and blue both at 25, the lower wins"},
    {{10, 10, 10}, ModeColour, 0, "grey; black and dark grey both at 30"},
    {{10, 20, 0}, ModeColour, 0, "grey by the sum rule, so green at 25 is no candidate"},
    {{20, 10, 30}, ModeColour, 11, "grey by the sum rule"},
    {{30, 20, 10}, ModeColour, 9, "not grey: brown is nearest"},
    {{30, 20, 10}, ModeGreyScale, 11, "grey candidates only"},
    {{0, 0, 63}, ModeGreyScale, 0, "grey candidates only, black at 63"},
    {{0, 0, 63}, ModeColour, 6, "blue at 13"},
    {{32, 31, 31}, ModeBlackWhite, 0, "94 against 95"},
    {{31, 32, 32}, ModeBlackWhite, 1, "95 against 94"},
    {{63, 63, 63}, ModeColour, 1, "white"},
    {{45, 5, 5}, ModeColour, 2, "exactly red"},
    {{45, 5, 5}, ModeGreyScale, 0, "red in grey: black and dark grey tie at 55"},
    {{35, 35, 35}, ModeBlackWhite, 1, "grey 35 is nearer white"},
    {{60, 60, 20}, ModeColour, 7, "exactly yellow"},
};

TEST(ColourMatch, MatchesEachCaseByTreatmentDistanceAndLowestNumber) {
  StartScreen();
  for (const MatchCase& c : MatchCases) {
    EXPECT_EQ(MatchColour(c.colour, c.mode, App.DisplayPalette), c.expected)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue} << " mode "
        << int{c.mode} << ": " << c.why;
  }
}

TEST(ColourMatch, GreyCommodoreColoursAreTheFiveBySumRule) {
  std::vector<int> grey;
  for (int i = 0; i < 16; ++i) {
    if (CountsAsGrey(CommodorePalette[static_cast<size_t>(i)])) grey.push_back(i);
  }
  EXPECT_EQ(grey, (std::vector<int>{0, 1, 11, 12, 15}));
}

TEST(ColourMatch, BuildColourMapRewritesAllEntriesFromPaletteAndTreatment) {
  StartScreen();
  // 99 is no colour number, so an entry that BuildColourMap left out would show.
  ColourMap.fill(99);
  BmpPalette.fill(PaletteEntry{});
  BmpPalette[0] = {0, 0, 63};
  BmpPalette[255] = {63, 63, 63};
  App.ConversionMode = ModeColour;
  BuildColourMap();
  EXPECT_EQ(ColourMap[0], 6);
  EXPECT_EQ(ColourMap[255], 1);
  for (size_t i = 1; i < 255; ++i) ASSERT_EQ(ColourMap[i], 0) << i;
  App.ConversionMode = ModeGreyScale;
  // In grey, black is 63 away from {0, 0, 63}, nearer than any other grey, so entry 0 has to
  // change from 6 to 0.
  BuildColourMap();
  EXPECT_EQ(ColourMap[0], 0);
}

TEST(ColourMatch, UsesTheColoursReadBackFromTheDisplay) {
  StartScreen();
  // A display whose colour 3 reads back as pure blue takes it for blue.
  App.DisplayPalette[3] = {0, 0, 63};
  BmpPalette.fill(PaletteEntry{});
  BmpPalette[0] = {0, 0, 63};
  BuildColourMap();
  // Colour 3 is now at distance 0 and beats blue at 13; matching against the fixed Commodore
  // palette would still give 6.
  EXPECT_EQ(ColourMap[0], 3);
}

TEST(ColourMatch, TrueColourMatchesAgreeWithThePaletteRuleUnderEachTreatment) {
  StartScreen();
  for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
    App.ConversionMode = mode;
    BuildColourMap();
    for (int r = 0; r < 64; r += 3) {
      for (int g = 0; g < 64; g += 5) {
        for (int b = 0; b < 64; b += 7) {
          const PaletteEntry colour{static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                    static_cast<uint8_t>(b)};
          const uint8_t expected = MatchColour(colour, mode, App.DisplayPalette);
          // Asked twice: the second answer comes from the cache.
          ASSERT_EQ(MatchTrueColour(colour), expected) << r << "," << g << "," << b;
          ASSERT_EQ(MatchTrueColour(colour), expected) << r << "," << g << "," << b;
        }
      }
    }
  }
}

TEST(ColourMatch, TrueColourCacheFollowsTheTreatmentAndTheColours) {
  StartScreen();
  const PaletteEntry orange{63, 25, 5};
  App.ConversionMode = ModeColour;
  BuildColourMap();
  EXPECT_EQ(MatchTrueColour(orange), 8);
  App.ConversionMode = ModeBlackWhite;
  BuildColourMap();
  // Black is 63 + 25 + 5 = 93 away and white 38 + 58 = 96, so a cached 8 from the colour treatment
  // would fail here.
  EXPECT_EQ(MatchTrueColour(orange), MatchColour(orange, ModeBlackWhite, App.DisplayPalette));
  // Colour 8 reading back as something else no longer takes orange.
  App.ConversionMode = ModeColour;
  App.DisplayPalette[8] = {0, 63, 0};
  BuildColourMap();
  EXPECT_NE(MatchTrueColour(orange), 8);
  EXPECT_EQ(MatchTrueColour(orange), MatchColour(orange, ModeColour, App.DisplayPalette));
}

TEST(ColourMatch, EveryTrueColourMatchesAsThePaletteRuleSaysAlsoWithOtherColours) {
  StartScreen();
  // The display's colours, and a set in which several colours tie.
  std::array<PaletteEntry, 16> tied = App.DisplayPalette;
  tied[5] = tied[13] = {20, 40, 20};
  tied[2] = {12, 12, 12};
  // The braced list copies both palettes before the loop starts, so assigning App.DisplayPalette
  // in the body does not alter the set still to come.
  for (const auto& colours : {App.DisplayPalette, tied}) {
    App.DisplayPalette = colours;
    for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
      App.ConversionMode = mode;
      BuildColourMap();
      int wrong = 0;
      // A key packs red, green and blue in six bits each, so the loop meets all 262144 colours.
      for (int key = 0; key < 64 * 64 * 64; ++key) {
        const PaletteEntry colour{static_cast<uint8_t>(key >> 12), static_cast<uint8_t>(key >> 6 & 63),
                                  static_cast<uint8_t>(key & 63)};
        const uint8_t expected = MatchColour(colour, mode, colours);
        // The count rises on mismatches only, and reports stop after three for each mode and
        // palette.
        if (MatchTrueColour(colour) != expected && ++wrong <= 3)
          ADD_FAILURE() << "mode " << int{mode} << ": " << key << " matched wrongly";
      }
    }
  }
}

}  // namespace
}  // namespace mirvolt
