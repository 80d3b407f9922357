// Not a check but a picture for a person: a sample window with every glyph of
// both fonts, saved as /tmp/mirvolt_fonts.png. Run it with
//   mirvolt_tests --gtest_also_run_disabled_tests --gtest_filter='FontSheet.*'
// and look at the picture (enlarge it to see single pixels).
#include <gtest/gtest.h>

#include <string>

#include "state/app_state.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "ui/bitmap_font.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

std::string Codes(int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(c);
  return text;
}

TEST(FontSheet, DISABLED_SavesASampleWindowWithEveryGlyph) {
  ResetDevices();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  HideMouse();
  DrawWindow(0, 25, 639, 479, 0, 0, 12, NoShadow, NoSave);

  // The program's own font, as the main screen and the About box use it.
  DrawFontText(20, 35, 15, 0, "Orginal Image");
  DrawFontText(160, 35, 15, 0, "Converted Image");
  DrawFontText(320, 35, 1, 0, "MIRVOLT");
  DrawFontText(420, 35, 1, 0, "v1.0");
  DrawFontText(20, 60, 0, 15, Codes(32, 79));
  DrawFontText(20, 82, 0, 15, Codes(80, 126));
  std::string polish;
  for (int code = 127; code <= BitmapFontLastCode; ++code)
    if (!GlyphOf(code).Empty()) polish += static_cast<char>(code);
  DrawFontText(20, 104, 0, 15, polish);
  DrawFontText(20, 126, 6, 15, "The quick brown fox jumps over the lazy dog. 0123456789");
  DrawFontText(20, 148, 6, 15, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!");
  DrawFontText(
      20, 170, 0, 15,
      "Za\xa7\xa2\x92\x8d g\x91\x9el\x86 ja\xa6\xa4  ZA\xa1\xa3\x9c\x95 G\x90\x98L\x8f JA\xa0\xa5");
  DrawFontText(20, 192, 0, 15, "(a+b)*c=[d-e]/{f}; 50% & #3 @ \"q\" 'r' `s` ^_|\\~ <x> ?!");

  // The built-in font, as menus, buttons and the file selector use it.
  DrawShadowText(20, 222, 0, 15, Codes(32, 95));
  DrawShadowText(20, 234, 0, 15, Codes(96, 126));
  DrawShadowText(20, 246, 6, 15, "FILE PC  SHOW COMMODORE  OTHER  Open Save Exit About");
  DrawShadowText(20, 258, 6, 15, "Multi Color  FLI  Grey Scale  Black & White  Conv. to PC");

  // A message box, frames and arrows.
  DrawWindow(30, 290, 300, 380, 0, 0, 4, WithShadow, SaveBackground);
  DrawShadowText(50, 310, 1, 0, "Cannot open PHOTO.BMP:");
  DrawShadowText(50, 325, 1, 0, "No such file or directory");
  DrawFontText(50, 345, 1, 0, "MIRVOLT v1.0");
  DrawWindow(330, 290, 600, 440, 12, 0, 3, WithShadow, NoSave);
  DrawShadowText(360, 295, 7, 0, "Select image");
  DrawFrame(350, 320, 420, 335, FrameRaised, 12);
  DrawFrame(440, 320, 510, 335, FrameSunken, 12);
  DrawDoubleArrowH(360, 360, 0, 1);
  DrawDoubleArrowH(420, 360, 0, -1);
  DrawDoubleArrowV(470, 350, 0, 1);
  DrawArrowV(500, 370, 0, -1);
  FillChecker(530, 350, 580, 380, 6);
  ShowMouse();

  EXPECT_EQ(SavePng(Screen(), "/tmp/mirvolt_fonts.png"), "");
}

}  // namespace
}  // namespace mirvolt
