// The built-in 8 x 8 font of OutTextXY: the menu bar, the buttons, the file
// selector and the message boxes are written in it. A plain face with
// two-pixel vertical strokes and one-pixel horizontal ones; capitals and
// digits stand on rows 0 to 6, lower-case letters without ascenders on rows 2
// to 6, and descenders reach row 7. Most glyphs keep to columns 0 to 5, so
// that two blank columns separate neighbouring characters.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/glyph_sheet.h"
#include "platform/graphics.h"

namespace mirvolt {
namespace {

constexpr unsigned char FirstCode = 32;
constexpr unsigned char LastCode = 126;
constexpr size_t GlyphCount = LastCode - FirstCode + 1;

// Codes 32 to 126 in order, eight to a band.
constexpr std::string_view FontSheet[] = {
    // sp       !        "        #        $        %        &        '
    "........ ..XX.... XX..XX.. .XX.XX.. ..XX.... ........ ..XXX... ..XX....",
    "........ ..XX.... XX..XX.. .XX.XX.. .XXXXX.. XX...XX. .XX.XX.. ..XX....",
    "........ ..XX.... XX..XX.. XXXXXXX. XX...... XX..XX.. ..XXX... .XX.....",
    "........ ..XX.... ........ .XX.XX.. .XXXX... ...XX... .XXX.XX. ........",
    "........ ..XX.... ........ XXXXXXX. ....XX.. ..XX.... XX.XXX.. ........",
    "........ ........ ........ .XX.XX.. XXXXX... .XX..XX. XX..XX.. ........",
    "........ ..XX.... ........ .XX.XX.. ..XX.... XX...XX. .XXX.XX. ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // (        )        *        +        ,        -        .        /
    "...XX... .XX..... ........ ........ ........ ........ ........ ........",
    "..XX.... ..XX.... .XX.XX.. ..XX.... ........ ........ ........ .....XX.",
    ".XX..... ...XX... ..XXX... ..XX.... ........ ........ ........ ....XX..",
    ".XX..... ...XX... XXXXXXX. XXXXXX.. ........ XXXXXX.. ........ ...XX...",
    ".XX..... ...XX... ..XXX... ..XX.... ........ ........ ........ ..XX....",
    "..XX.... ..XX.... .XX.XX.. ..XX.... ..XX.... ........ ..XX.... .XX.....",
    "...XX... .XX..... ........ ........ ..XX.... ........ ..XX.... XX......",
    "........ ........ ........ ........ .XX..... ........ ........ ........",
    // 0        1        2        3        4        5        6        7
    ".XXXX... ..XX.... .XXXX... .XXXX... ...XXX.. XXXXXX.. ..XXX... XXXXXX..",
    "XX..XX.. .XXX.... XX..XX.. XX..XX.. ..XXXX.. XX...... .XX..... ....XX..",
    "XX.XXX.. ..XX.... ....XX.. ....XX.. .XX.XX.. XXXXX... XX...... ...XX...",
    "XXXXXX.. ..XX.... ..XXX... ..XXX... XX..XX.. ....XX.. XXXXX... ..XX....",
    "XXX.XX.. ..XX.... .XX..... ....XX.. XXXXXXX. ....XX.. XX..XX.. .XX.....",
    "XX..XX.. ..XX.... XX...... XX..XX.. ....XX.. XX..XX.. XX..XX.. .XX.....",
    ".XXXX... XXXXXX.. XXXXXX.. .XXXX... ....XX.. .XXXX... .XXXX... .XX.....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 8        9        :        ;        <        =        >        ?
    ".XXXX... .XXXX... ........ ........ ...XX... ........ XX...... .XXXX...",
    "XX..XX.. XX..XX.. ..XX.... ..XX.... ..XX.... ........ .XX..... XX..XX..",
    "XX..XX.. XX..XX.. ..XX.... ..XX.... .XX..... XXXXXX.. ..XX.... ....XX..",
    ".XXXX... .XXXXX.. ........ ........ XX...... ........ ...XX... ...XX...",
    "XX..XX.. ....XX.. ........ ........ .XX..... XXXXXX.. ..XX.... ..XX....",
    "XX..XX.. ...XX... ..XX.... ..XX.... ..XX.... ........ .XX..... ........",
    ".XXXX... .XXX.... ..XX.... ..XX.... ...XX... ........ XX...... ..XX....",
    "........ ........ ........ .XX..... ........ ........ ........ ........",
    // @        A        B        C        D        E        F        G
    ".XXXXX.. .XXXX... XXXXX... .XXXX... XXXX.... XXXXXX.. XXXXXX.. .XXXX...",
    "XX...XX. XX..XX.. XX..XX.. XX..XX.. XX.XX... XX...... XX...... XX..XX..",
    "XX.XXXX. XX..XX.. XX..XX.. XX...... XX..XX.. XX...... XX...... XX......",
    "XX.XXXX. XXXXXX.. XXXXX... XX...... XX..XX.. XXXXX... XXXXX... XX.XXX..",
    "XX.XXX.. XX..XX.. XX..XX.. XX...... XX..XX.. XX...... XX...... XX..XX..",
    "XX...... XX..XX.. XX..XX.. XX..XX.. XX.XX... XX...... XX...... XX..XX..",
    ".XXXXX.. XX..XX.. XXXXX... .XXXX... XXXX.... XXXXXX.. XX...... .XXXXX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // H        I        J        K        L        M        N        O
    "XX..XX.. .XXXX... ...XXX.. XX..XX.. XX...... XX...XX. XX...XX. .XXXX...",
    "XX..XX.. ..XX.... ....XX.. XX.XX... XX...... XXX.XXX. XXX..XX. XX..XX..",
    "XX..XX.. ..XX.... ....XX.. XXXX.... XX...... XXXXXXX. XXXX.XX. XX..XX..",
    "XXXXXX.. ..XX.... ....XX.. XXX..... XX...... XX.X.XX. XX.XXXX. XX..XX..",
    "XX..XX.. ..XX.... ....XX.. XXXX.... XX...... XX...XX. XX..XXX. XX..XX..",
    "XX..XX.. ..XX.... XX..XX.. XX.XX... XX...... XX...XX. XX...XX. XX..XX..",
    "XX..XX.. .XXXX... .XXXX... XX..XX.. XXXXXX.. XX...XX. XX...XX. .XXXX...",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // P        Q        R        S        T        U        V        W
    "XXXXX... .XXXX... XXXXX... .XXXX... XXXXXX.. XX..XX.. XX..XX.. XX...XX.",
    "XX..XX.. XX..XX.. XX..XX.. XX..XX.. ..XX.... XX..XX.. XX..XX.. XX...XX.",
    "XX..XX.. XX..XX.. XX..XX.. XX...... ..XX.... XX..XX.. XX..XX.. XX...XX.",
    "XXXXX... XX..XX.. XXXXX... .XXXX... ..XX.... XX..XX.. XX..XX.. XX.X.XX.",
    "XX...... XX..XX.. XXXX.... ....XX.. ..XX.... XX..XX.. XX..XX.. XXXXXXX.",
    "XX...... XX.XX... XX.XX... XX..XX.. ..XX.... XX..XX.. .XXXX... XXX.XXX.",
    "XX...... .XX.XX.. XX..XX.. .XXXX... ..XX.... .XXXX... ..XX.... XX...XX.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // X        Y        Z        [        \        ]        ^        _
    "XX..XX.. XX..XX.. XXXXXX.. .XXXX... ........ .XXXX... ..XX.... ........",
    "XX..XX.. XX..XX.. ....XX.. .XX..... XX...... ...XX... .XXXX... ........",
    ".XXXX... XX..XX.. ...XX... .XX..... .XX..... ...XX... XX..XX.. ........",
    "..XX.... .XXXX... ..XX.... .XX..... ..XX.... ...XX... ........ ........",
    ".XXXX... ..XX.... .XX..... .XX..... ...XX... ...XX... ........ ........",
    "XX..XX.. ..XX.... XX...... .XX..... ....XX.. ...XX... ........ ........",
    "XX..XX.. ..XX.... XXXXXX.. .XXXX... .....XX. .XXXX... ........ ........",
    "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
    // `        a        b        c        d        e        f        g
    ".XX..... ........ XX...... ........ ....XX.. ........ ..XXX... ........",
    "..XX.... ........ XX...... ........ ....XX.. ........ .XX..... ........",
    "...XX... .XXXX... XXXXX... .XXXX... .XXXXX.. .XXXX... .XX..... .XXXXX..",
    "........ ....XX.. XX..XX.. XX...... XX..XX.. XX..XX.. XXXXX... XX..XX..",
    "........ .XXXXX.. XX..XX.. XX...... XX..XX.. XXXXXX.. .XX..... XX..XX..",
    "........ XX..XX.. XX..XX.. XX...... XX..XX.. XX...... .XX..... .XXXXX..",
    "........ .XXXXX.. XXXXX... .XXXX... .XXXXX.. .XXXX... .XX..... ....XX..",
    "........ ........ ........ ........ ........ ........ ........ .XXXX...",
    // h        i        j        k        l        m        n        o
    "XX...... ..XX.... ....XX.. XX...... .XXX.... ........ ........ ........",
    "XX...... ........ ........ XX...... ..XX.... ........ ........ ........",
    "XXXXX... .XXX.... ...XXX.. XX..XX.. ..XX.... XXXXXX.. XXXXX... .XXXX...",
    "XX..XX.. ..XX.... ....XX.. XX.XX... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
    "XX..XX.. ..XX.... ....XX.. XXXX.... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
    "XX..XX.. ..XX.... ....XX.. XX.XX... ..XX.... XX.X.XX. XX..XX.. XX..XX..",
    "XX..XX.. .XXXX... XX..XX.. XX..XX.. .XXXX... XX.X.XX. XX..XX.. .XXXX...",
    "........ ........ .XXXX... ........ ........ ........ ........ ........",
    // p        q        r        s        t        u        v        w
    "........ ........ ........ ........ .XX..... ........ ........ ........",
    "........ ........ ........ ........ .XX..... ........ ........ ........",
    "XXXXX... .XXXXX.. XXXXX... .XXXXX.. XXXXX... XX..XX.. XX..XX.. XX...XX.",
    "XX..XX.. XX..XX.. XX..XX.. XX...... .XX..... XX..XX.. XX..XX.. XX.X.XX.",
    "XX..XX.. XX..XX.. XX...... .XXXX... .XX..... XX..XX.. XX..XX.. XX.X.XX.",
    "XXXXX... .XXXXX.. XX...... ....XX.. .XX..... XX..XX.. .XXXX... XXXXXXX.",
    "XX...... ....XX.. XX...... XXXXX... ..XXX... .XXXXX.. ..XX.... .XX.XX..",
    "XX...... ....XX.. ........ ........ ........ ........ ........ ........",
    // x        y        z        {        |        }        ~
    "........ ........ ........ ...XXX.. ..XX.... XXX..... .XXX.XX.",
    "........ ........ ........ ..XX.... ..XX.... ...XX... XX.XXX..",
    "XX..XX.. XX..XX.. XXXXXX.. ..XX.... ..XX.... ...XX... ........",
    ".XXXX... XX..XX.. ...XX... XXX..... ..XX.... ....XXX. ........",
    "..XX.... XX..XX.. ..XX.... ..XX.... ..XX.... ...XX... ........",
    ".XXXX... .XXXXX.. .XX..... ..XX.... ..XX.... ...XX... ........",
    "XX..XX.. ....XX.. XXXXXX.. ...XXX.. ..XX.... XXX..... ........",
    "........ .XXXX... ........ ........ ........ ........ ........",

};

constexpr auto Glyphs = ReadGlyphSheet<GlyphCount, 8>(FontSheet);

// The accented letters of the PC's own code page (437) that Western
// European names use, at their codes there; the other codes from 127 on
// have no glyph. Capitals carry their accent on row 0 and lose one repeated
// row to make room (Ü two, so that its dots stand clear of the strokes).
constexpr unsigned char AccentCodes[] = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 160, 161, 162, 163, 164, 165, 225};
constexpr std::string_view AccentSheet[] = {
    // Ç        ü        é        â        ä        à        å        ç
    ".XXXX... XX..XX.. ...XX... ..XX.... XX..XX.. .XX..... ..XX.... ........",
    "XX..XX.. ........ ..XX.... XX..XX.. ........ ..XX.... ..XX.... ........",
    "XX...... XX..XX.. .XXXX... .XXXX... .XXXX... .XXXX... .XXXX... .XXXX...",
    "XX...... XX..XX.. XX..XX.. ....XX.. ....XX.. ....XX.. ....XX.. XX......",
    "XX...... XX..XX.. XXXXXX.. .XXXXX.. .XXXXX.. .XXXXX.. .XXXXX.. XX......",
    "XX..XX.. XX..XX.. XX...... XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX......",
    ".XXXX... .XXXXX.. .XXXX... .XXXXX.. .XXXXX.. .XXXXX.. .XXXXX.. .XXXX...",
    "..XX.... ........ ........ ........ ........ ........ ........ ..XX....",
    // ê        ë        è        ï        î        ì        Ä        Å
    "..XX.... XX..XX.. .XX..... XX..XX.. ..XX.... .XX..... XX..XX.. ..XX....",
    "XX..XX.. ........ ..XX.... ........ XX..XX.. ..XX.... .XXXX... .XXXX...",
    ".XXXX... .XXXX... .XXXX... .XXX.... .XXX.... .XXX.... XX..XX.. XX..XX..",
    "XX..XX.. XX..XX.. XX..XX.. ..XX.... ..XX.... ..XX.... XXXXXX.. XXXXXX..",
    "XXXXXX.. XXXXXX.. XXXXXX.. ..XX.... ..XX.... ..XX.... XX..XX.. XX..XX..",
    "XX...... XX...... XX...... ..XX.... ..XX.... ..XX.... XX..XX.. XX..XX..",
    ".XXXX... .XXXX... .XXXX... .XXXX... .XXXX... .XXXX... XX..XX.. XX..XX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // É        æ        Æ        ô        ö        ò        û        ù
    "...XX... ........ .XXXXXX. ..XX.... XX..XX.. .XX..... ..XX.... .XX.....",
    "XXXXXX.. ........ XX.XX... XX..XX.. ........ ..XX.... XX..XX.. ..XX....",
    "XX...... .XX.XX.. XX.XX... .XXXX... .XXXX... .XXXX... XX..XX.. XX..XX..",
    "XXXXX... ...XX.XX XXXXXX.. XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX..",
    "XX...... .XXXXXXX XX.XX... XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX..",
    "XX...... XX.XX... XX.XX... XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX..",
    "XXXXXX.. .XX.XXX. XX.XXXX. .XXXX... .XXXX... .XXXX... .XXXXX.. .XXXXX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // ÿ        Ö        Ü        á        í        ó        ú        ñ
    "XX..XX.. XX..XX.. XX..XX.. ...XX... ...XX... ...XX... ...XX... .XXX.XX.",
    "........ .XXXX... ........ ..XX.... ..XX.... ..XX.... ..XX.... XX.XXX..",
    "XX..XX.. XX..XX.. XX..XX.. .XXXX... .XXX.... .XXXX... XX..XX.. XXXXX...",
    "XX..XX.. XX..XX.. XX..XX.. ....XX.. ..XX.... XX..XX.. XX..XX.. XX..XX..",
    "XX..XX.. XX..XX.. XX..XX.. .XXXXX.. ..XX.... XX..XX.. XX..XX.. XX..XX..",
    ".XXXXX.. XX..XX.. XX..XX.. XX..XX.. ..XX.... XX..XX.. XX..XX.. XX..XX..",
    "....XX.. .XXXX... .XXXX... .XXXXX.. .XXXX... .XXXX... .XXXXX.. XX..XX..",
    ".XXXX... ........ ........ ........ ........ ........ ........ ........",
    // Ñ        ß
    ".XXX.XX. .XXXX...",
    "XX...XX. XX..XX..",
    "XXX..XX. XX..XX..",
    "XXXX.XX. XX.XX...",
    "XX.XXXX. XX..XX..",
    "XX..XXX. XX..XX..",
    "XX...XX. XX.XX...",
    "........ XX......",
};
constexpr auto AccentGlyphs = ReadGlyphSheet<std::size(AccentCodes), 8>(AccentSheet);

// The character each of them is, for text in UTF-8.
struct AccentCharacter {
  char32_t character;
  unsigned char code;
};
constexpr AccentCharacter AccentCharacters[] = {
    {0x00C7, 128},  // Ç
    {0x00FC, 129},  // ü
    {0x00E9, 130},  // é
    {0x00E2, 131},  // â
    {0x00E4, 132},  // ä
    {0x00E0, 133},  // à
    {0x00E5, 134},  // å
    {0x00E7, 135},  // ç
    {0x00EA, 136},  // ê
    {0x00EB, 137},  // ë
    {0x00E8, 138},  // è
    {0x00EF, 139},  // ï
    {0x00EE, 140},  // î
    {0x00EC, 141},  // ì
    {0x00C4, 142},  // Ä
    {0x00C5, 143},  // Å
    {0x00C9, 144},  // É
    {0x00E6, 145},  // æ
    {0x00C6, 146},  // Æ
    {0x00F4, 147},  // ô
    {0x00F6, 148},  // ö
    {0x00F2, 149},  // ò
    {0x00FB, 150},  // û
    {0x00F9, 151},  // ù
    {0x00FF, 152},  // ÿ
    {0x00D6, 153},  // Ö
    {0x00DC, 154},  // Ü
    {0x00E1, 160},  // á
    {0x00ED, 161},  // í
    {0x00F3, 162},  // ó
    {0x00FA, 163},  // ú
    {0x00F1, 164},  // ñ
    {0x00D1, 165},  // Ñ
    {0x00DF, 225},  // ß
};
static_assert(std::size(AccentCharacters) == std::size(AccentCodes));

// The sheet numbers columns from the left; a font row holds the leftmost
// pixel in bit 7.
constexpr std::array<uint8_t, 8> FontRows(const SheetGlyph& glyph) {
  if (glyph.width != 8) glyph_sheet_detail::SheetError("built-in glyphs are 8 wide");
  std::array<uint8_t, 8> rows{};
  for (size_t r = 0; r < 8; ++r) {
    uint8_t byte = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if (glyph.rows[r] & (1u << k)) byte = static_cast<uint8_t>(byte | (0x80u >> k));
    }
    rows[r] = byte;
  }
  return rows;
}

// Codes 0 to 255; a code without a glyph is all clear.
constexpr std::array<std::array<uint8_t, 8>, 256> BuildFont() {
  std::array<std::array<uint8_t, 8>, 256> font{};
  for (size_t i = 0; i < GlyphCount; ++i) font[FirstCode + i] = FontRows(Glyphs[i]);
  for (size_t i = 0; i < std::size(AccentCodes); ++i)
    font[AccentCodes[i]] = FontRows(AccentGlyphs[i]);
  return font;
}

constexpr auto Font = BuildFont();

// The next character of UTF-8 text, taken off its front; a byte that starts
// no well-formed character is taken alone and gives U+FFFD.
char32_t TakeCharacter(std::string_view& text) {
  constexpr char32_t Invalid = 0xFFFD;
  const auto first = static_cast<unsigned char>(text.front());
  text.remove_prefix(1);
  if (first < 0x80) return first;
  size_t more = 0;
  char32_t character = 0;
  char32_t least = 0;
  if ((first & 0xE0) == 0xC0) {
    more = 1;
    character = first & 0x1F;
    least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    more = 2;
    character = first & 0x0F;
    least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    more = 3;
    character = first & 0x07;
    least = 0x10000;
  } else {
    return Invalid;
  }
  if (text.size() < more) return Invalid;
  for (size_t i = 0; i < more; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return Invalid;
    character = character << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  if (character < least || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
    return Invalid;
  text.remove_prefix(more);
  return character;
}

}  // namespace

std::array<uint8_t, 8> BuiltInGlyph(unsigned char code) { return Font[code]; }

std::string PrintableText(std::string_view text, size_t max_length) {
  std::string printable;
  while (!text.empty() && printable.size() < max_length) {
    const char32_t character = TakeCharacter(text);
    unsigned char code = '?';
    if (character >= FirstCode && character <= LastCode) {
      code = static_cast<unsigned char>(character);
    } else {
      for (const AccentCharacter& accent : AccentCharacters)
        if (accent.character == character) code = accent.code;
    }
    printable += static_cast<char>(code);
  }
  return printable;
}

}  // namespace mirvolt
