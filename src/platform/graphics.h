// The software framebuffer and the drawing operations the program draws with.
//
// There is one screen, in one of three modes: the text page shown before the
// program starts drawing, 640 x 480 with 16 colours for the main screen, and
// 320 x 200 with 256 colours for the viewer. Pixels hold colour numbers; what
// colour a number shows is decided by a colour table of 256 registers, each
// red, green and blue in 6-bit units (0 to 63). In the 16-colour mode colour
// number i goes through an attribute map to register AttributeMap[i] first,
// as a VGA board does, so that colour 6 shows register 20 and colours 8 to 15
// show registers 56 to 63.
//
// Coordinates outside the screen are clipped; nothing is ever written outside
// the pixel buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

enum class DisplayMode : uint8_t {
  Text,       // 80 x 25 text page, drawn as 640 x 400 pixels
  Colour16,   // 640 x 480, 16 colours: the main screen
  Colour256,  // 320 x 200, 256 colours: the viewer
};

struct PaletteEntry {
  uint8_t red = 0;  // 6-bit units, 0 to 63
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// For each colour number 0 to 15, the colour register that shows it.
using DefaultPalette = std::array<uint8_t, 16>;

struct Framebuffer {
  DisplayMode mode = DisplayMode::Text;
  int width = 640;
  int height = 400;
  std::vector<uint8_t> pixels;                  // width * height colour numbers
  std::array<PaletteEntry, 256> registers{};    // the colour table
  DefaultPalette attribute_map{};               // colour number to register
  // Bumped by every change of pixels, palette or mode, so that a backend
  // presents a frame only when something it would show has changed.
  uint64_t generation = 0;
};

// The screen as it is now; backends read it to present a frame.
const Framebuffer& Screen();

// The screen's pixels, row after row, one byte each, for writing directly
// as into the 256-colour mode's linear video memory: no clipping, no drawing
// state, no colour mask. The storage never moves, so the view stays valid
// across mode changes (it then covers the new mode's first pixels). Call
// FrameMemoryChanged after writing, so that the next frame shows the change.
std::span<uint8_t> FrameMemory();
void FrameMemoryChanged();

// Colour of one pixel value as 8-bit red, green, blue, through the attribute
// map and the colour table, as the monitor would show it.
std::array<uint8_t, 3> ShownColour(const Framebuffer& screen, uint8_t pixel);

// Mode changes. InitGraph clears the screen to colour 0, loads the mode's
// default colour table and resets the drawing state (colour 15, solid fill in
// colour 15, copy mode).
void InitGraph(DisplayMode mode);
// Leaves graphics for the text page (blank, default text colours).
void CloseGraph();
DisplayMode CurrentMode();
int GetMaxX();
int GetMaxY();

DefaultPalette GetDefaultPalette();
void SetRGBPalette(int colour_register, int red, int green, int blue);
PaletteEntry GetRGBPalette(int colour_register);

// Drawing state.
constexpr int SolidFill = 1;
constexpr int EmptyFill = 0;
constexpr int CopyPut = 0;
constexpr int XorPut = 1;
void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);  // EmptyFill fills with colour 0
void SetLineStyle(int style, int pattern, int thickness);
void SetWriteMode(int mode);  // CopyPut or XorPut; affects Line and Rectangle
int GetWriteMode();

// Drawing. Rectangles and lines include both end points; corners may come in
// either order.
void Bar(int x1, int y1, int x2, int y2);  // fill colour, no outline
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);  // 0 outside the screen
// Pixels (x, y), (x + 1, y), ... in the colours given, as PutPixel would draw
// them one by one; the part outside the screen is clipped.
void PutPixelRow(int x, int y, std::span<const uint8_t> colours);

// Text in the built-in 8 x 8 font, top left corner at (x, y), background
// untouched. Codes without a glyph draw nothing but still take 8 pixels.
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
// `text`, read as UTF-8, as the built-in font can write it: one code of the
// font for each character, the character itself where the font has it (the
// printable ASCII characters and the common accented letters, at their PC
// code page 437 codes), else "?"; a byte that starts no well-formed
// character is one "?" of its own. Cut after `max_length` characters.
std::string PrintableText(std::string_view text, size_t max_length);
// The 8 rows of the built-in font's glyph for a character (bit 7 leftmost).
std::array<uint8_t, 8> BuiltInGlyph(unsigned char code);

// Screen blocks. In the 16-colour mode a block is: word W (width - 1), word
// H (height - 1), then for each row from the top four plane rows of
// (W + 8) / 8 bytes (colour bit 3 first, leftmost pixel in the most
// significant bit), then two unused bytes. In the 256-colour mode it is W, H,
// then one byte per pixel row by row, then two unused bytes.
std::size_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> block);
std::vector<uint8_t> GetImage(int x1, int y1, int x2, int y2);
// Draws a block with its top left corner at (x, y); op CopyPut replaces the
// pixels, XorPut combines them. A block shorter than its header promises
// draws only the rows it holds.
void PutImage(int x, int y, std::span<const uint8_t> block, int op = CopyPut);

// The text page: 80 x 25 cells drawn in an 8 x 16 cell font. Used for the
// console shown before the program draws its first screen.
constexpr int TextColumns = 80;
constexpr int TextRows = 25;
void DrawTextPage(std::span<const std::string_view> lines);
// Shows the text page moved down by `offset` pixel rows over black, as the
// start-up slide does.
void ShowTextPageShifted(int offset);

}  // namespace mirvolt
