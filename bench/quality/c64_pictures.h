// Commodore pictures as a real machine shows them: Koala, FLI and hires
// files decoded to 320 x 200 8-bit sRGB in one of the machine's palettes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quality/metrics.h"

namespace mirvolt_quality {

using C64Palette = std::array<Rgb, 16>;

// The program's own colours ("classic", as its screens show them), and the
// measured colours of the real machine, "pepto" and "colodore".
std::optional<C64Palette> PaletteByName(std::string_view name);

// FliShort is FLI with its background byte right after the bitmap, as
// retropixels writes it.
enum class C64Format : uint8_t { Koala, Fli, FliShort, Hires };

// The size of a file of that format, its 2-byte load address included:
// 10,003, 17,409, 17,219 and 8,002 bytes.
size_t FileSize(C64Format format);

// Decodes a whole file (with its load address); nullopt when the size is
// not that of the format. Hires shows colour 1 for a set bit, 0 for a clear
// one, as the program's "Black & White" pictures are seen.
std::optional<Image> DecodeC64(std::span<const uint8_t> file, C64Format format,
                               const C64Palette& palette);

}  // namespace mirvolt_quality
