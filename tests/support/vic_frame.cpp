#include "support/vic_frame.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace mirvolt::test {

namespace {

constexpr int FirstLine = 51;  // 25 rows: the window's first raster line
constexpr uint8_t Idle = 16;

// The registers as the VIC sees them at the start of a cycle: every write
// made before it, or the value before the run.
class RegisterLog {
 public:
  explicit RegisterLog(const C64Machine& machine) {
    for (const IoWrite& w : machine.io_writes) writes_[w.address].emplace_back(w.cycle, w.value);
  }
  uint8_t At(uint16_t address, uint64_t cycle, uint8_t initial) const {
    const auto found = writes_.find(address);
    if (found == writes_.end()) return initial;
    const auto& list = found->second;
    const auto after = std::lower_bound(list.begin(), list.end(), std::make_pair(cycle, uint8_t{0}));
    return after == list.begin() ? initial : std::prev(after)->second;
  }

 private:
  std::map<uint16_t, std::vector<std::pair<uint64_t, uint8_t>>> writes_;
};

}  // namespace

std::vector<uint8_t> VicFrame(const C64Machine& machine, uint64_t frame) {
  std::vector<uint8_t> picture(320 * 200, Idle);
  const RegisterLog log(machine);
  // The values the registers had before the run: the KERNAL's.
  const auto control = [&](uint64_t at) { return log.At(0xD011, at, 0x1B); };
  const auto reg = [&](uint16_t address, int line, int cycle, uint8_t initial) {
    return log.At(address, CycleAt(frame, line, cycle), initial);
  };

  int vcbase = 0, vc = 0, rc = 0;
  bool display = false;
  std::array<uint8_t, 40> screen_bytes{}, colour_bytes{};
  for (int line = 0; line < LinesPerFrame; ++line) {
    const auto condition = [&](int cycle) {
      const uint8_t d011 = control(CycleAt(frame, line, cycle));
      return line >= 48 && line <= 247 && (d011 & 0x10) && (line & 7) == (d011 & 7);
    };
    // Cycle 14: the row's first cell; a badline starts a new pixel row 0.
    vc = vcbase;
    if (condition(14)) rc = 0;
    int ba_from = 0;
    for (int cycle = 12; cycle <= 54 && ba_from == 0; ++cycle)
      if (condition(cycle)) ba_from = cycle;
    if (ba_from) {
      display = true;
      // The screen memory reads, each at its own cycle and $D018.
      const uint16_t bank = static_cast<uint16_t>((3 - (reg(0xDD00, line, 15, 0x97) & 3)) * 0x4000);
      for (int i = 0; i < 40; ++i) {
        const int cycle = 15 + i;
        if (cycle < ba_from) continue;  // no read: the line keeps the old byte
        if (cycle < ba_from + 3) {      // the CPU still has the bus
          screen_bytes[static_cast<size_t>(i)] = 0xFF;
          colour_bytes[static_cast<size_t>(i)] = 0x0F;
          continue;
        }
        const uint8_t d018 = reg(0xD018, line, cycle, 0x15);
        const auto address = static_cast<uint16_t>(bank + (d018 >> 4) * 0x400 + ((vc + i) & 0x3FF));
        screen_bytes[static_cast<size_t>(i)] = machine.ram[address];
        colour_bytes[static_cast<size_t>(i)] = machine.colour_memory[static_cast<size_t>((vc + i) & 0x3FF)];
      }
    }
    if (display && line >= FirstLine && line < FirstLine + 200) {
      const uint16_t bank = static_cast<uint16_t>((3 - (reg(0xDD00, line, 30, 0x97) & 3)) * 0x4000);
      const uint8_t d018 = reg(0xD018, line, 30, 0x15);
      const uint8_t d016 = reg(0xD016, line, 30, 0xC8);
      const uint8_t background = reg(0xD021, line, 30, 0x06) & 15;
      const bool multicolour = d016 & 0x10;
      for (int i = 0; i < 40; ++i) {
        const auto address = static_cast<uint16_t>(bank + ((d018 & 0x08) ? 0x2000 : 0) +
                                                   ((((vc + i) & 0x3FF) * 8 + rc) & 0x1FFF));
        const uint8_t bits = machine.ram[address];
        const uint8_t screen = screen_bytes[static_cast<size_t>(i)];
        const uint8_t colour = colour_bytes[static_cast<size_t>(i)] & 15;
        for (int x = 0; x < 8; ++x) {
          uint8_t pixel = 0;
          if (multicolour) {
            const int code = (bits >> (6 - (x & 6))) & 3;
            pixel = code == 0 ? background
                    : code == 1 ? static_cast<uint8_t>(screen >> 4)
                    : code == 2 ? static_cast<uint8_t>(screen & 15)
                                : colour;
          } else {
            pixel = (bits >> (7 - x)) & 1 ? static_cast<uint8_t>(screen >> 4)
                                          : static_cast<uint8_t>(screen & 15);
          }
          picture[static_cast<size_t>((line - FirstLine) * 320 + i * 8 + x)] = pixel;
        }
      }
    }
    if (display) vc += 40;
    // Cycle 58: the end of a cell row, or the next pixel row.
    if (rc == 7) {
      vcbase = vc;
      display = false;
    }
    if (condition(58)) display = true;
    if (display) rc = (rc + 1) & 7;
  }
  return picture;
}

}  // namespace mirvolt::test
