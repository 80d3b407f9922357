/*
 * Turns letters drawn as text pictures into the packed byte table BitmapFont, and reads single
 * glyphs back out of it. The two sheets are read into SheetGlyph values, BuildFont gives each one
 * its character code, and PutRecord packs it into the 36-byte slot of that code; all of this
 * happens at compile time. At run time GlyphRecordBytes finds a slot and GlyphOf unpacks it into a
 * BitmapGlyph. PutRecord and GlyphOf are the two halves of one byte layout, so a change to one
 * needs the same change in the other. The table is constant, so lookups share no changing state
 * and can come in any order.
 */
#include "ui/bitmap_font.h"

#include <string_view>

#include "platform/glyph_sheet.h"

namespace mirvolt {
namespace {

// The glyphs as pictures, seventeen rows to a band: row 0 is the top line the
// text hangs from. A plain sans-serif face with two-pixel vertical strokes
// and one-pixel horizontal ones; each glyph is as wide as its advance, and
// column 0 stays blank. Accented capitals lose one row at the top to make
// room for the accent on rows 0 and 1.

// Codes 32 to 126 in order.
constexpr std::string_view AsciiSheet[] = {
    // sp     !   "      #        $        %         &        '
    "...... ... ...... ........ ........ ......... ........ ...",
    "...... ... ...... ........ ........ ......... ........ ...",
    "...... .XX .XX.XX ........ ....X... .XXX...XX ..XXX... .XX",
    "...... .XX .XX.XX ........ ..XXXXX. .X.X..XX. .XX.XX.. .XX",
    "...... .XX .XX.XX ..XX.XX. .XX.X.XX .XXX..XX. .XX.XX.. .XX",
    "...... .XX ...... ..XX.XX. .XX.X... .....XX.. ..XXX... ...",
    "...... .XX ...... .XXXXXXX .XX.X... .....XX.. ..XXX... ...",
    "...... .XX ...... ..XX.XX. ..XXXXX. ....XX... .XX.XX.. ...",
    "...... .XX ...... ..XX.XX. ....X.XX ....XX... .XX..XXX ...",
    "...... .XX ...... ..XX.XX. ....X.XX ...XX.... .XX...XX ...",
    "...... .XX ...... ..XX.XX. ....X.XX ...XX.... .XX...XX ...",
    "...... ... ...... .XXXXXXX .XX.X.XX ..XX..XXX .XX..XXX ...",
    "...... .XX ...... ..XX.XX. ..XXXXX. ..XX..X.X .XX..XX. ...",
    "...... .XX ...... ..XX.XX. ....X... .XX...XXX ..XXX.XX ...",
    "...... ... ...... ........ ........ ......... ........ ...",
    "...... ... ...... ........ ........ ......... ........ ...",
    "...... ... ...... ........ ........ ......... ........ ...",
    // (       )      *        +      ,   -      .   /
    "....... ...... ........ ...... ... ...... ... ........",
    "....... ...... ........ ...... ... ...... ... ........",
    "....XX. .XX... ........ ...... ... ...... ... ......XX",
    "...XX.. ..XX.. ....X... ...... ... ...... ... ......XX",
    "..XX... ...XX. ..X.X.X. ...... ... ...... ... .....XX.",
    "..XX... ...XX. ...XXX.. ..XX.. ... ...... ... .....XX.",
    "..XX... ...XX. .XXXXXXX ..XX.. ... ...... ... ....XX..",
    "..XX... ...XX. ...XXX.. ..XX.. ... ...... ... ....XX..",
    "..XX... ...XX. ..X.X.X. .XXXXX ... .XXXXX ... ...XX...",
    "..XX... ...XX. ....X... ..XX.. ... ...... ... ...XX...",
    "..XX... ...XX. ........ ..XX.. ... ...... ... ..XX....",
    "..XX... ...XX. ........ ..XX.. ... ...... ... ..XX....",
    "...XX.. ..XX.. ........ ...... .XX ...... .XX .XX.....",
    "....XX. .XX... ........ ...... .XX ...... .XX .XX.....",
    "....... ...... ........ ...... ..X ...... ... ........",
    "....... ...... ........ ...... .X. ...... ... ........",
    "....... ...... ........ ...... ... ...... ... ........",
    // 0        1    2       3       4        5       6       7
    "........ .... ....... ....... ........ ....... ....... .......",
    "........ .... ....... ....... ........ ....... ....... .......",
    "...XXX.. ..XX ..XXXX. ..XXXX. .....XX. .XXXXXX ...XXX. .XXXXXX",
    "..XX.XX. .XXX .XX..XX .XX..XX ....XXX. .XX.... ..XX... .....XX",
    ".XX...XX ..XX .....XX .....XX ...XXXX. .XX.... .XX.... .....XX",
    ".XX...XX ..XX .....XX .....XX ..XX.XX. .XX.... .XX.... ....XX.",
    ".XX...XX ..XX .....XX .....XX ..XX.XX. .XX.... .XX.... ....XX.",
    ".XX...XX ..XX ....XX. ...XXX. .XX..XX. .XXXXX. .XXXXX. ...XX..",
    ".XX...XX ..XX ...XX.. .....XX .XX..XX. .....XX .XX..XX ...XX..",
    ".XX...XX ..XX ..XX... .....XX .XXXXXXX .....XX .XX..XX ..XX...",
    ".XX...XX ..XX .XX.... .....XX .....XX. .....XX .XX..XX ..XX...",
    ".XX...XX ..XX .XX.... .....XX .....XX. .....XX .XX..XX ..XX...",
    "..XX.XX. ..XX .XX.... .XX..XX .....XX. .XX..XX .XX..XX ..XX...",
    "...XXX.. ..XX .XXXXXX ..XXXX. .....XX. ..XXXX. ..XXXX. ..XX...",
    "........ .... ....... ....... ........ ....... ....... .......",
    "........ .... ....... ....... ........ ....... ....... .......",
    "........ .... ....... ....... ........ ....... ....... .......",
    // 8        9       :   ;      <      =       >      ?
    "........ ....... ... ...... ...... ....... ...... .......",
    "........ ....... ... ...... ...... ....... ...... .......",
    "..XXXXX. ..XXXX. ... ...... ...... ....... ...... ..XXXX.",
    ".XX...XX .XX..XX ... ...... ...... ....... ...... .XX..XX",
    ".XX...XX .XX..XX ... ...... ...... ....... ...... .....XX",
    ".XX...XX .XX..XX ... ...... ....XX ....... .XX... .....XX",
    ".XX...XX .XX..XX .XX .XX... ...XX. ....... ..XX.. ....XX.",
    "..XXXXX. .XX..XX .XX .XX... ..XX.. .XXXXXX ...XX. ...XX..",
    ".XX...XX ..XXXXX ... ...... .XX... ....... ....XX ...XX..",
    ".XX...XX .....XX ... ...... ..XX.. ....... ...XX. ...XX..",
    ".XX...XX .....XX ... ...... ...XX. .XXXXXX ..XX.. ...XX..",
    ".XX...XX ....XX. ... .XX... ....XX ....... .XX... .......",
    ".XX...XX ...XX.. .XX .XX... ...... ....... ...... ...XX..",
    "..XXXXX. .XXX... .XX .X.... ...... ....... ...... ...XX..",
    "........ ....... ... ...... ...... ....... ...... .......",
    "........ ....... ... ...... ...... ....... ...... .......",
    "........ ....... ... ...... ...... ....... ...... .......",
    // @       A        B        C       D        E       F       G
    "....... ........ ........ ....... ........ ....... ....... .......",
    "....... ........ ........ ....... ........ ....... ....... .......",
    "..XXXX. ..XXXXX. .XXXXXX. ..XXXX. .XXXXX.. .XXXXXX .XXXXXX ..XXXX.",
    ".XX..XX .XX...XX .XX...XX .XX..XX .XX..XX. .XX.... .XX.... .XX..XX",
    ".XX..XX .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX....",
    ".XX.XXX .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX....",
    ".XX.XXX .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX....",
    ".XX.XXX .XXXXXXX .XXXXXX. .XX.... .XX...XX .XXXXX. .XXXXX. .XX.XXX",
    ".XX.XXX .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX..XX",
    ".XX.XX. .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX..XX",
    ".XX.... .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX..XX",
    ".XX.... .XX...XX .XX...XX .XX.... .XX...XX .XX.... .XX.... .XX..XX",
    "..XXXX. .XX...XX .XX...XX .XX..XX .XX..XX. .XX.... .XX.... .XX..XX",
    "....... .XX...XX .XXXXXX. ..XXXX. .XXXXX.. .XXXXXX .XX.... ..XXXXX",
    "....... ........ ........ ....... ........ ....... ....... .......",
    "....... ........ ........ ....... ........ ....... ....... .......",
    "....... ........ ........ ....... ........ ....... ....... .......",
    // H       I   J      K        L      M           N           O
    "....... ... ...... ........ ...... ........... ........... ........",
    "....... ... ...... ........ ...... ........... ........... ........",
    ".XX..XX .XX ....XX .XX...XX .XX... .XX......XX .XX......XX ..XXXXX.",
    ".XX..XX .XX ....XX .XX...XX .XX... .XXX....XXX .XXX.....XX .XX...XX",
    ".XX..XX .XX ....XX .XX..XX. .XX... .XXXX..XXXX .XXXX....XX .XX...XX",
    ".XX..XX .XX ....XX .XX.XX.. .XX... .XX.XXXX.XX .XX.XX...XX .XX...XX",
    ".XX..XX .XX ....XX .XXXX... .XX... .XX..XX..XX .XX.XX...XX .XX...XX",
    ".XXXXXX .XX ....XX .XXX.... .XX... .XX......XX .XX..XX..XX .XX...XX",
    ".XX..XX .XX ....XX .XXXX... .XX... .XX......XX .XX..XX..XX .XX...XX",
    ".XX..XX .XX ....XX .XX.XX.. .XX... .XX......XX .XX...XX.XX .XX...XX",
    ".XX..XX .XX ....XX .XX..XX. .XX... .XX......XX .XX...XX.XX .XX...XX",
    ".XX..XX .XX .XX.XX .XX..XX. .XX... .XX......XX .XX....XXXX .XX...XX",
    ".XX..XX .XX .XX.XX .XX...XX .XX... .XX......XX .XX.....XXX .XX...XX",
    ".XX..XX .XX ..XXX. .XX...XX .XXXXX .XX......XX .XX......XX ..XXXXX.",
    "....... ... ...... ........ ...... ........... ........... ........",
    "....... ... ...... ........ ...... ........... ........... ........",
    "....... ... ...... ........ ...... ........... ........... ........",
    // P        Q        R        S       T       U       V
    "........ ........ ........ ....... ....... ....... ........",
    "........ ........ ........ ....... ....... ....... ........",
    ".XXXXXX. ..XXXXX. .XXXXXX. ..XXXX. .XXXXXX .XX..XX .XX...XX",
    ".XX...XX .XX...XX .XX...XX .XX..XX ...XX.. .XX..XX .XX...XX",
    ".XX...XX .XX...XX .XX...XX .XX.... ...XX.. .XX..XX .XX...XX",
    ".XX...XX .XX...XX .XX...XX .XX.... ...XX.. .XX..XX .XX...XX",
    ".XX...XX .XX...XX .XX...XX .XX.... ...XX.. .XX..XX .XX...XX",
    ".XXXXXX. .XX...XX .XXXXXX. ..XXXX. ...XX.. .XX..XX .XX...XX",
    ".XX..... .XX...XX .XX.XX.. .....XX ...XX.. .XX..XX .XX...XX",
    ".XX..... .XX...XX .XX..XX. .....XX ...XX.. .XX..XX ..XX.XX.",
    ".XX..... .XX...XX .XX..XX. .....XX ...XX.. .XX..XX ..XX.XX.",
    ".XX..... .XX...XX .XX...XX .....XX ...XX.. .XX..XX ...XXX..",
    ".XX..... .XX...XX .XX...XX .XX..XX ...XX.. .XX..XX ...XXX..",
    ".XX..... ..XXXXX. .XX...XX ..XXXX. ...XX.. ..XXXX. ....X...",
    "........ .....XX. ........ ....... ....... ....... ........",
    "........ ......XX ........ ....... ....... ....... ........",
    "........ ........ ........ ....... ....... ....... ........",
    // W           X        Y         Z       [    \        ]    ^
    "........... ........ ......... ....... .... ........ .... ........",
    "........... ........ ......... ....... .... ........ .... ........",
    ".XX......XX .XX...XX .XX....XX .XXXXXX .XXX .XX..... .XXX ...XXX..",
    ".XX......XX .XX...XX .XX....XX .....XX .XX. .XX..... ..XX ..XX.XX.",
    ".XX......XX ..XX.XX. ..XX..XX. .....XX .XX. ..XX.... ..XX .XX...XX",
    ".XX......XX ..XX.XX. ..XX..XX. ....XX. .XX. ..XX.... ..XX ........",
    ".XX......XX ...XXX.. ...XXXX.. ....XX. .XX. ...XX... ..XX ........",
    ".XX......XX ...XXX.. ...XXXX.. ...XX.. .XX. ...XX... ..XX ........",
    ".XX......XX ...XXX.. ....XX... ...XX.. .XX. ....XX.. ..XX ........",
    ".XX..XX..XX ...XXX.. ....XX... ..XX... .XX. ....XX.. ..XX ........",
    ".XX.XXXX.XX ..XX.XX. ....XX... ..XX... .XX. .....XX. ..XX ........",
    ".XXXX..XXXX ..XX.XX. ....XX... .XX.... .XX. .....XX. ..XX ........",
    ".XXX....XXX .XX...XX ....XX... .XX.... .XX. ......XX ..XX ........",
    ".XX......XX .XX...XX ....XX... .XXXXXX .XX. ......XX ..XX ........",
    "........... ........ ......... ....... .XXX ........ .XXX ........",
    "........... ........ ......... ....... .... ........ .... ........",
    "........... ........ ......... ....... .... ........ .... ........",
    // _        `   a       b       c       d       e       f
    "........ ... ....... ....... ....... ....... ....... ......",
    "........ ... ....... ....... ....... ....... ....... ......",
    "........ .X. ....... .XX.... ....... .....XX ....... ...XXX",
    "........ .XX ....... .XX.... ....... .....XX ....... ..XX..",
    "........ ..X ....... .XX.... ....... .....XX ....... ..XX..",
    "........ ... ....... .XX.... ....... .....XX ....... ..XX..",
    "........ ... ..XXXX. .XXXXX. ..XXXX. ..XXXXX ..XXXX. .XXXX.",
    "........ ... .....XX .XX..XX .XX..XX .XX..XX .XX..XX ..XX..",
    "........ ... .....XX .XX..XX .XX.... .XX..XX .XX..XX ..XX..",
    "........ ... ..XXXXX .XX..XX .XX.... .XX..XX .XXXXXX ..XX..",
    "........ ... .XX..XX .XX..XX .XX.... .XX..XX .XX.... ..XX..",
    "........ ... .XX..XX .XX..XX .XX.... .XX..XX .XX.... ..XX..",
    "........ ... .XX..XX .XX..XX .XX..XX .XX..XX .XX..XX ..XX..",
    ".XXXXXXX ... ..XXXXX .XXXXX. ..XXXX. ..XXXXX ..XXXX. ..XX..",
    "........ ... ....... ....... ....... ....... ....... ......",
    "........ ... ....... ....... ....... ....... ....... ......",
    "........ ... ....... ....... ....... ....... ....... ......",
    // g       h       i   j      k        l   m           n
    "....... ....... ... ...... ........ ... ........... .......",
    "....... ....... ... ...... ........ ... ........... .......",
    "....... .XX.... .XX ....XX .XX..... .XX ........... .......",
    "....... .XX.... .XX ....XX .XX..... .XX ........... .......",
    "....... .XX.... ... ...... .XX..... .XX ........... .......",
    "....... .XX.... ... ...... .XX..... .XX ........... .......",
    "..XXXXX .XXXXX. .XX ....XX .XX...XX .XX .XXXXXXXXX. .XXXXX.",
    ".XX..XX .XX..XX .XX ....XX .XX..XX. .XX .XX..XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX ....XX .XX.XX.. .XX .XX..XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX ....XX .XXXX... .XX .XX..XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX ....XX .XXXX... .XX .XX..XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX ....XX .XX.XX.. .XX .XX..XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX ....XX .XX..XX. .XX .XX..XX..XX .XX..XX",
    "..XXXXX .XX..XX .XX ....XX .XX...XX .XX .XX..XX..XX .XX..XX",
    ".....XX ....... ... ....XX ........ ... ........... .......",
    ".XX..XX ....... ... .XX.XX ........ ... ........... .......",
    "..XXXX. ....... ... ..XXX. ........ ... ........... .......",
    // o       p       q       r      s      t      u       v
    "....... ....... ....... ...... ...... ...... ....... .......",
    "....... ....... ....... ...... ...... ...... ....... .......",
    "....... ....... ....... ...... ...... ...... ....... .......",
    "....... ....... ....... ...... ...... ..XX.. ....... .......",
    "....... ....... ....... ...... ...... ..XX.. ....... .......",
    "....... ....... ....... ...... ...... ..XX.. ....... .......",
    "..XXXX. .XXXXX. ..XXXXX .XXXX. ..XXXX .XXXXX .XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX..XX .XX.XX .XX... ..XX.. .XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX..XX .XX... .XX... ..XX.. .XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX..XX .XX... ..XXX. ..XX.. .XX..XX .XX..XX",
    ".XX..XX .XX..XX .XX..XX .XX... ....XX ..XX.. .XX..XX ..XXXX.",
    ".XX..XX .XX..XX .XX..XX .XX... ....XX ..XX.. .XX..XX ..XXXX.",
    ".XX..XX .XX..XX .XX..XX .XX... ....XX ..XX.. .XX..XX ...XX..",
    "..XXXX. .XXXXX. ..XXXXX .XX... .XXXX. ...XXX ..XXXXX ...XX..",
    "....... .XX.... .....XX ...... ...... ...... ....... .......",
    "....... .XX.... .....XX ...... ...... ...... ....... .......",
    "....... .XX.... .....XX ...... ...... ...... ....... .......",
    // w           x       y       z       {       |   }       ~
    "........... ....... ....... ....... ....... .XX ....... ........",
    "........... ....... ....... ....... ....... .XX ....... ........",
    "........... ....... ....... ....... ....XX. .XX .XX.... ........",
    "........... ....... ....... ....... ...XX.. .XX ..XX... ........",
    "........... ....... ....... ....... ...XX.. .XX ..XX... ........",
    "........... ....... ....... ....... ...XX.. .XX ..XX... ........",
    ".XX..XX..XX .XX..XX .XX..XX .XXXXXX ..XX... .XX ...XX.. ..XX...X",
    ".XX..XX..XX .XX..XX .XX..XX .....XX .XX.... .XX ....XX. .XX.X.XX",
    ".XX..XX..XX ..XXXX. .XX..XX ....XX. ..XX... .XX ...XX.. .X...XX.",
    ".XX..XX..XX ...XX.. .XX..XX ...XX.. ...XX.. .XX ..XX... ........",
    ".XX..XX..XX ...XX.. .XX..XX ..XX... ...XX.. .XX ..XX... ........",
    ".XX..XX..XX ..XXXX. .XX..XX .XX.... ...XX.. .XX ..XX... ........",
    ".XX..XX..XX .XX..XX .XX..XX .XX.... ...XX.. .XX ..XX... ........",
    "..XXX..XXX. .XX..XX ..XXXXX .XXXXXX ....XX. .XX .XX.... ........",
    "........... ....... .....XX ....... ....... ... ....... ........",
    "........... ....... .XX..XX ....... ....... ... ....... ........",
    "........... ....... ..XXXX. ....... ....... ... ....... ........",
};

// The Polish letters of the Mazovia code page, in the order of PolishCodes.
constexpr std::string_view PolishSheet[] = {
    // ą        ć       Ą        Ę       ę       ł       Ć       Ś
    "........ ....... ........ ....... ....... ....... ....XX. ....XX.",
    "........ ....... ........ ....... ....... ....... ...XX.. ...XX..",
    "........ ....... ..XXXXX. .XXXXXX ....... ...XX.. ....... .......",
    "........ ....XX. .XX...XX .XX.... ....... ...XX.. ..XXXX. ..XXXX.",
    "........ ...XX.. .XX...XX .XX.... ....... ...XX.. .XX..XX .XX..XX",
    "........ ....... .XX...XX .XX.... ....... ...XX.. .XX.... .XX....",
    "..XXXX.. ..XXXX. .XX...XX .XX.... ..XXXX. ...XX.. .XX.... .XX....",
    ".....XX. .XX..XX .XXXXXXX .XXXXX. .XX..XX ...XXXX .XX.... ..XXXX.",
    ".....XX. .XX.... .XX...XX .XX.... .XX..XX .XXXX.. .XX.... .....XX",
    "..XXXXX. .XX.... .XX...XX .XX.... .XXXXXX ...XX.. .XX.... .....XX",
    ".XX..XX. .XX.... .XX...XX .XX.... .XX.... ...XX.. .XX.... .....XX",
    ".XX..XX. .XX.... .XX...XX .XX.... .XX.... ...XX.. .XX.... .....XX",
    ".XX..XX. .XX..XX .XX...XX .XX.... .XX..XX ...XX.. .XX..XX .XX..XX",
    "..XXXXX. ..XXXX. .XX...XX .XXXXXX ..XXXX. ...XX.. ..XXXX. ..XXXX.",
    "....XX.. ....... .....XX. ....XX. ....XX. ....... ....... .......",
    ".....XXX ....... ......XX .....XX .....XX ....... ....... .......",
    "........ ....... ........ ....... ....... ....... ....... .......",
    // Ł      ś      Ź       Ż       ó       Ó        ń       Ń
    "...... ...... ....XX. ...XX.. ....... .....XX. ....... ......XX...",
    "...... ...... ...XX.. ...XX.. ....... ....XX.. ....... .....XX....",
    "..XX.. ...... ....... ....... ....... ........ ....... ...........",
    "..XX.. ...XX. .XXXXXX .XXXXXX ....XX. ..XXXXX. ....XX. .XX......XX",
    "..XX.. ..XX.. .....XX .....XX ...XX.. .XX...XX ...XX.. .XXX.....XX",
    "..XX.. ...... ....XX. ....XX. ....... .XX...XX ....... .XXXX....XX",
    "..XX.. ..XXXX ....XX. ....XX. ..XXXX. .XX...XX .XXXXX. .XX.XX...XX",
    "..XXXX .XX... ...XX.. ...XX.. .XX..XX .XX...XX .XX..XX .XX.XX...XX",
    ".XXX.. .XX... ...XX.. ...XX.. .XX..XX .XX...XX .XX..XX .XX..XX..XX",
    "..XX.. ..XXX. ..XX... ..XX... .XX..XX .XX...XX .XX..XX .XX...XX.XX",
    "..XX.. ....XX ..XX... ..XX... .XX..XX .XX...XX .XX..XX .XX...XX.XX",
    "..XX.. ....XX .XX.... .XX.... .XX..XX .XX...XX .XX..XX .XX....XXXX",
    "..XX.. ....XX .XX.... .XX.... .XX..XX .XX...XX .XX..XX .XX.....XXX",
    "..XXXX .XXXX. .XXXXXX .XXXXXX ..XXXX. ..XXXXX. .XX..XX .XX......XX",
    "...... ...... ....... ....... ....... ........ ....... ...........",
    "...... ...... ....... ....... ....... ........ ....... ...........",
    "...... ...... ....... ....... ....... ........ ....... ...........",
    // ź        ż
    "........ ........",
    "........ ........",
    "........ ........",
    "....XX.. ...XX...",
    "...XX... ...XX...",
    "........ ........",
    ".XXXXXX. .XXXXXX.",
    ".....XX. .....XX.",
    "....XX.. ....XX..",
    "...XX... ...XX...",
    "..XX.... ..XX....",
    ".XX..... .XX.....",
    ".XX..... .XX.....",
    ".XXXXXX. .XXXXXX.",
    "........ ........",
    "........ ........",
    "........ ........",
};

// Pairs with PolishSheet by position alone: the first picture, ą, gets code 134, the seventh, Ć,
// gets 149, and the ninth, Ł, which opens the second band, gets 156. A letter added or moved in
// the sheet must be added or moved at the same place here, or the letters after it land on each
// other's codes. The codes need not rise, but each must be different and above 126, or it would
// overwrite another glyph, and none may pass BitmapFontLastCode, where the table ends.
constexpr int PolishCodes[] = {134, 141, 143, 144, 145, 146, 149, 152, 156,
                               158, 160, 161, 162, 163, 164, 165, 166, 167};

// 127 is one past the last code drawn in AsciiSheet, so this is 127 - 32 = 95 glyphs. The sheet
// holds them in twelve bands, eleven of eight glyphs and one, P to V, of seven: 88 + 7 = 95.
constexpr size_t AsciiCount = 127 - BitmapFontFirstCode;
// Entry i belongs to code 32 + i, since the sheet has no gaps: entry 0 is the space, entry 33 is A
// (65) and entry 94 is the tilde (126). The sheet order therefore fixes the codes, and a picture
// inserted in the middle would shift all those behind it.
constexpr auto AsciiGlyphs = ReadGlyphSheet<AsciiCount, GlyphRowCount>(AsciiSheet);
// The count comes from PolishCodes, not from the sheet, so that the two lists are tied together:
// 18 codes stand for three bands of eight, eight and two pictures, 51 strings in all.
constexpr auto PolishGlyphs = ReadGlyphSheet<std::size(PolishCodes), GlyphRowCount>(PolishSheet);

// A glyph uses the rows down to its lowest set pixel; the space has none but
// takes the height of a line of letters.
constexpr uint8_t SpaceHeight = 14;

using FontBytes = std::array<uint8_t, BitmapFontGlyphCount * GlyphRecordSize>;

// Packs one glyph into its slot: width, height, then 17 row masks of two bytes each, 2 + 34 = 36
// bytes, so a record is filled exactly and does not touch its neighbour. The code must lie in 32
// to 167. There is no check for it here, but BuildFont runs while compiling, where an index
// outside the array is not a constant expression, so a wrong code stops the build.
constexpr void PutRecord(FontBytes& font, int code, const SheetGlyph& glyph) {
  // The start of the slot, counted from code 32: A is code 65, so 36 * 33 = 1188. The last code,
  // 167, starts at 36 * 135 = 4860 and ends just at the table's 4896 bytes.
  const size_t at = GlyphRecordSize * static_cast<size_t>(code - BitmapFontFirstCode);
  font[at] = glyph.width;
  // Rows count from 0, so the height is one more than the lowest row with a pixel: A ends on row
  // 13 and gets 14, the comma ends on row 15 and gets 16, g ends on row 16 and gets the full 17.
  // Blank rows at the top are kept, so the hyphen, a single stroke on row 8, gets 9 and not 1.
  // BitmapGlyph::PixelSet refuses rows from the height on, so a smaller value would cut off the
  // foot of the glyph.
  font[at + 1] = glyph.empty ? SpaceHeight : static_cast<uint8_t>(glyph.last_row + 1);
  // Blank rows are written too, because a record has a fixed size and row r must be found at the
  // same offset in each one.
  for (size_t r = 0; r < GlyphRowCount; ++r) {
    // The low byte goes first and holds columns 0 to 7. The top row of M, row 2, has pixels in
    // columns 1, 2, 9 and 10, which is 2 + 4 + 512 + 1024 = 1542, or 0x0606. M starts at 36 * 45 =
    // 1620, so its low byte 0x06 goes to 1620 + 2 + 4 = 1626.
    font[at + 2 + 2 * r] = static_cast<uint8_t>(glyph.rows[r] & 0xFF);
    // The high byte holds columns 8 to 15, so it is 0 in glyphs up to eight columns wide; for the
    // M above it is 0x06 at byte 1627. The widest pictures, such as M and W, have 11 columns. A
    // picture of more than 16 would not fit into the two bytes of a row.
    font[at + 3 + 2 * r] = static_cast<uint8_t>(glyph.rows[r] >> 8);
  }
}

// Every record not written here stays all zero: no glyph.
constexpr FontBytes BuildFont() {
  // The braces set all 4896 bytes to 0, and the codes without a picture depend on it: 127, for
  // example, keeps width 0 and height 0, which BitmapGlyph::Empty reports as no glyph. The space
  // is different, as it has a width of 6 and SpaceHeight, so it is not Empty although it has no
  // pixels.
  FontBytes font{};
  // Fills codes 32 to 126, the first 95 slots, without a gap.
  for (size_t i = 0; i < AsciiCount; ++i) {
    PutRecord(font, BitmapFontFirstCode + static_cast<int>(i), AsciiGlyphs[i]);
  }
  // Fills 18 of the 41 slots from code 127 on and leaves the other 23 at zero. The lowest code
  // here is 134, so nothing written by the loop above is overwritten, and the two loops could run
  // in either order.
  for (size_t i = 0; i < std::size(PolishCodes); ++i) {
    // The same i picks the code and the picture: i = 8 puts Ł into the slot of code 156, which
    // starts at 36 * 124 = 4464.
    PutRecord(font, PolishCodes[i], PolishGlyphs[i]);
  }
  return font;
}

}  // namespace

// Being constexpr, this forces BuildFont to run in the compiler, so the sheets are not parsed when
// the program starts and a bad index in PutRecord becomes a build error.
constexpr FontBytes BitmapFontBytes = BuildFont();
// The table other files use. The extern declaration in the header gives it external linkage, which
// the constexpr array above does not have. Its start value is a constant, so it is already filled
// before any start-up code of other files runs and may be read from there.
const FontBytes BitmapFont = BitmapFontBytes;

// Gives a view into BitmapFont, not a copy; the table lasts as long as the program, so the view
// stays valid. The code is not checked here, and the caller must keep it within 32 to 167: a lower
// one would turn into a huge offset when the negative difference becomes a size_t. GlyphOf makes
// that check before it calls.
std::span<const uint8_t, GlyphRecordSize> GlyphRecordBytes(int code) {
  // The length is part of the span's type, so the count passed must be exactly GlyphRecordSize.
  // The offset is the one PutRecord wrote to: code 65 gives bytes 1188 to 1223.
  return std::span<const uint8_t, GlyphRecordSize>(
      BitmapFont.data() + GlyphRecordSize * static_cast<size_t>(code - BitmapFontFirstCode),
      GlyphRecordSize);
}

// Undoes PutRecord for one code and returns the glyph by value, so the caller holds its own copy.
// Codes outside the table and codes inside it without a picture give the same result, an Empty
// glyph whose PixelSet is false everywhere, so a caller need not tell them apart.
BitmapGlyph GlyphOf(int code) {
  // Must come before GlyphRecordBytes, which takes the code as it is. Negative codes end here too:
  // on a platform where char is signed, a letter such as ą, code 134, passed as a plain char
  // arrives as -122 and gives no glyph, so callers have to convert to unsigned char first.
  if (code < BitmapFontFirstCode || code > BitmapFontLastCode) return {};
  const auto record = GlyphRecordBytes(code);
  BitmapGlyph glyph;
  glyph.width = record[0];
  // The height also limits PixelSet, which looks at no row from this number on.
  glyph.height = record[1];
  // Reads all 17 rows and not just those within the height; the rows below were stored as 0, so
  // they add no pixels.
  for (size_t r = 0; r < GlyphRowCount; ++r) {
    // Joins the two bytes, low one first. The shift binds tighter than the bitwise or, and the
    // bytes are widened to int before it, so the high byte is not lost: for row 2 of M, 0x06 |
    // 0x06 << 8 gives 0x0606 again, with bit k standing for column k.
    glyph.rows[r] = static_cast<uint16_t>(record[2 + 2 * r] | record[3 + 2 * r] << 8);
  }
  return glyph;
}

}  // namespace mirvolt
