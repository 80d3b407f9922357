// A Commodore 64 in MAME without the machine's ROMs: the tests give the
// emulator blank BASIC and character ROMs, a KERNAL of their own
// (mame/kernal.asm, assembled by acme) and the PLA's logic as a fuse map
// made here from the machine's documented memory map. A Lua script pokes a
// palette program and then a PRG into RAM, starts each where its SYS line
// points and saves a snapshot after each; the first tells which colour the
// emulator gives each colour number and where the display window lies, so
// that the second can be read back as the machine's 320 x 200 frame.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace mirvolt::mame_test {

namespace fs = std::filesystem;

// ---- The PLA -----------------------------------------------------------
// MAME's C64 feeds the 82S100 these sixteen inputs and reads its eight
// outputs, each active low: a chip answers when its output is 0.
enum PlaInput : int {
  Cas = 0, Loram, Hiram, Charen, Va14, A15, A14, A13, A12, Ba,
  VicAccess,  // 1 when the VIC-II reads, 0 for the processor
  Read,       // 1 for a read, 0 for a write
  Exrom, Game, Va13, Va12,
};
enum PlaOutput : int { CasRam = 0, BasicRom, KernalRom, CharRom, ColourWrite, Io, RomL, RomH };
constexpr int PlaInputs = 16, PlaOutputs = 8, PlaTerms = 48;

enum class Chip : uint8_t { Ram, Basic, Kernal, CharRom, Io };

// What the processor reads at $p000 with the port's three lines, as the
// machine's manual maps it: BASIC at $A000 with LORAM and HIRAM, the KERNAL
// at $E000 with HIRAM, at $D000 the I/O with CHAREN and the character ROM
// without, as long as LORAM or HIRAM is set; RAM everywhere else.
inline Chip DocumentedRead(bool loram, bool hiram, bool charen, int page) {
  if ((page == 0xA || page == 0xB) && loram && hiram) return Chip::Basic;
  if ((page == 0xE || page == 0xF) && hiram) return Chip::Kernal;
  if (page == 0xD && (loram || hiram)) return charen ? Chip::Io : Chip::CharRom;
  // MAME holds the port's lines low until the program first writes the
  // port, where the machine's pull-ups hold them high; the test's KERNAL
  // keeps its start in the top 4 KiB, shown then, so that the reset finds
  // it. No viewer runs with all three lines low: it needs the I/O.
  if (page == 0xF && !loram && !hiram && !charen) return Chip::Kernal;
  return Chip::Ram;
}

// One product term: the inputs it requires (-1: either) and the outputs it
// drives.
struct PlaTerm {
  std::array<int, PlaInputs> inputs;
  std::vector<PlaOutput> outputs;
};

inline std::vector<PlaTerm> C64PlaTerms() {
  std::vector<PlaTerm> terms;
  const auto chip_output = [](Chip chip) {
    switch (chip) {
      case Chip::Basic: return BasicRom;
      case Chip::Kernal: return KernalRom;
      case Chip::CharRom: return CharRom;
      default: return Io;
    }
  };
  // The processor: one term for each port setting, page and direction where
  // something other than RAM answers. Writes go to RAM under the ROMs.
  for (int port = 0; port < 8; ++port) {
    for (int page = 0; page < 16; ++page) {
      for (const int read : {0, 1}) {
        const Chip chip = DocumentedRead(port & 1, port & 2, port & 4, page);
        if (chip == Chip::Ram || (!read && chip != Chip::Io)) continue;
        PlaTerm term;
        term.inputs.fill(-1);
        term.inputs[Loram] = port & 1;
        term.inputs[Hiram] = (port >> 1) & 1;
        term.inputs[Charen] = (port >> 2) & 1;
        term.inputs[A15] = (page >> 3) & 1;
        term.inputs[A14] = (page >> 2) & 1;
        term.inputs[A13] = (page >> 1) & 1;
        term.inputs[A12] = page & 1;
        term.inputs[VicAccess] = 0;
        term.inputs[Read] = read;
        // RAM is not selected where a chip answers; colour RAM is written
        // through the I/O area.
        term.outputs = {chip_output(chip), CasRam};
        if (!read) term.outputs.push_back(ColourWrite);
        terms.push_back(term);
      }
    }
  }
  // The VIC-II sees the character ROM at $1000 to $1FFF of banks 0 and 2.
  PlaTerm vic;
  vic.inputs.fill(-1);
  vic.inputs[VicAccess] = 1;
  vic.inputs[Va14] = 1;
  vic.inputs[Va13] = 0;
  vic.inputs[Va12] = 1;
  vic.outputs = {CharRom, CasRam};
  terms.push_back(vic);
  return terms;
}

// The fuse map as MAME reads an 82S100 ("JEDBIN"): the count of fuses in 4
// bytes, high byte first, then the fuses, fuse n in bit n % 8 of byte n / 8.
// For each term, two fuses an input (complement, then true; a 0 fuse puts
// that literal into the term), then one an output (0: the term drives it);
// then one an output, 1 inverting it. Every output but CASRAM is inverted,
// so that it falls to 0 when one of its terms holds.
inline std::vector<uint8_t> PlaFuseMap(const std::vector<PlaTerm>& terms) {
  std::vector<int> fuses;
  for (int t = 0; t < PlaTerms; ++t) {
    const PlaTerm* term = t < static_cast<int>(terms.size()) ? &terms[static_cast<size_t>(t)] : nullptr;
    for (int i = 0; i < PlaInputs; ++i) {
      // An unused term requires both values of every input: it never holds.
      const int wanted = term ? term->inputs[static_cast<size_t>(i)] : 2;
      fuses.push_back(wanted == 0 || wanted == 2 ? 0 : 1);
      fuses.push_back(wanted == 1 || wanted == 2 ? 0 : 1);
    }
    for (int o = 0; o < PlaOutputs; ++o) {
      bool drives = false;
      if (term)
        for (const PlaOutput output : term->outputs) drives = drives || output == o;
      fuses.push_back(drives ? 0 : 1);
    }
  }
  for (int o = 0; o < PlaOutputs; ++o) fuses.push_back(o == CasRam ? 0 : 1);
  const auto count = static_cast<uint32_t>(fuses.size());
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                                static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
  bytes.resize(4 + (count + 7) / 8, 0);
  for (size_t n = 0; n < fuses.size(); ++n)
    if (fuses[n]) bytes[4 + n / 8] = static_cast<uint8_t>(bytes[4 + n / 8] | 1 << (n % 8));
  return bytes;
}

// The outputs of the fuse map for one input word, read back as MAME reads
// them, so that the map can be checked before the emulator runs it.
inline uint8_t PlaOutputsFor(const std::vector<uint8_t>& map, uint32_t input) {
  const auto fuse = [&](size_t n) { return (map[4 + n / 8] >> (n % 8)) & 1; };
  size_t n = 0;
  uint32_t sum = 0;
  for (int t = 0; t < PlaTerms; ++t) {
    bool holds = true;
    for (int i = 0; i < PlaInputs; ++i) {
      const bool value = (input >> i) & 1;
      if (fuse(n++) == 0 && value) holds = false;   // complement literal
      if (fuse(n++) == 0 && !value) holds = false;  // true literal
    }
    for (int o = 0; o < PlaOutputs; ++o)
      if (fuse(n++) == 0 && holds) sum |= 1u << o;
  }
  for (int o = 0; o < PlaOutputs; ++o)
    if (fuse(n++)) sum ^= 1u << o;
  return static_cast<uint8_t>(sum);
}

// ---- Running the emulator ---------------------------------------------

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The emulator as Debian installs it (in /usr/games), or from the PATH.
inline std::string MameProgram() {
  if (fs::exists("/usr/games/mame")) return "/usr/games/mame";
  if (std::system("command -v mame > /dev/null 2>&1") == 0) return "mame";
  return {};
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An RGB picture read by libpng.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t at = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return static_cast<uint32_t>(rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
  }
};

inline Snapshot ReadSnapshot(const fs::path& path) {
  Snapshot snapshot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return snapshot;
  image.format = PNG_FORMAT_RGB;
  snapshot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, snapshot.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    snapshot.rgb.clear();
    return snapshot;
  }
  snapshot.width = static_cast<int>(image.width);
  snapshot.height = static_cast<int>(image.height);
  return snapshot;
}

}  // namespace mirvolt::mame_test
