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

// The sheet numbers columns from the left; a font row holds the leftmost
// pixel in bit 7.
constexpr std::array<std::array<uint8_t, 8>, GlyphCount> BuildFont() {
  std::array<std::array<uint8_t, 8>, GlyphCount> font{};
  for (size_t i = 0; i < GlyphCount; ++i) {
    if (Glyphs[i].width != 8) glyph_sheet_detail::SheetError("built-in glyphs are 8 wide");
    for (size_t r = 0; r < 8; ++r) {
      uint8_t byte = 0;
      for (unsigned k = 0; k < 8; ++k) {
        if (Glyphs[i].rows[r] & (1u << k)) byte = static_cast<uint8_t>(byte | (0x80u >> k));
      }
      font[i][r] = byte;
    }
  }
  return font;
}

constexpr auto Font = BuildFont();

}  // namespace

std::array<uint8_t, 8> BuiltInGlyph(unsigned char code) {
  if (code < FirstCode || code > LastCode) return {};
  return Font[code - FirstCode];
}

std::string PrintableText(std::string_view text, size_t max_length) {
  std::string printable;
  for (const char c : text.substr(0, std::min(text.size(), max_length))) {
    const auto code = static_cast<unsigned char>(c);
    printable += code >= FirstCode && code <= LastCode ? c : '?';
  }
  return printable;
}

}  // namespace mirvolt
