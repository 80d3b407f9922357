// A 6502 that counts its cycles as the real processor spends them, in as
// much of a Commodore 64 as the viewer programs use: 64 KiB of RAM (no
// ROMs: the tests trap the few KERNAL calls they need), the VIC-II's
// registers with its raster position and its badlines, the colour memory,
// the keyboard through CIA 1 and the bank bits of CIA 2.
//
// Timing: every bus cycle of an instruction is a read or a write, in the
// order the 6502 makes them (dummy reads included). PAL: 63 cycles a line,
// 312 lines a frame; cycle 0 of the machine is cycle 1 of line 0. On a
// badline (lines 48-247 whose low three bits equal the vertical scroll, the
// display enabled) the VIC holds BA low in cycles 12-54 and the CPU stops at
// its first read while BA is low; writes go on. The scroll is checked in
// every one of those cycles against the value written before it, so a
// badline forced by a write in cycle 14 stops the CPU from cycle 15.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace mirvolt::test {

constexpr int CyclesPerLine = 63;
constexpr int LinesPerFrame = 312;
constexpr uint64_t CyclesPerFrame = CyclesPerLine * LinesPerFrame;

struct IoWrite {
  uint16_t address;
  uint8_t value;
  uint64_t cycle;
};

// Where a machine cycle falls: the frame, the raster line, the cycle 1-63.
struct RasterPosition {
  uint64_t frame;
  int line;
  int cycle;
};
constexpr RasterPosition PositionOf(uint64_t cycle) {
  return {cycle / CyclesPerFrame, static_cast<int>(cycle % CyclesPerFrame / CyclesPerLine),
          static_cast<int>(cycle % CyclesPerLine) + 1};
}
constexpr uint64_t CycleAt(uint64_t frame, int line, int cycle) {
  return frame * CyclesPerFrame + static_cast<uint64_t>(line) * CyclesPerLine +
         static_cast<uint64_t>(cycle - 1);
}

class C64Machine {
 public:
  C64Machine();

  // The processor.
  uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = 0x24;
  uint16_t pc = 0;
  uint64_t cycle = 0;
  bool jammed = false;  // an opcode the 6502 does not document was met

  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 1024> colour_memory{};  // low four bits used
  std::array<uint8_t, 64> vic{};              // the VIC's registers as written
  uint8_t cia1_columns = 0x7F;                // $DC00 as written
  uint8_t cia2_port = 0x97;                   // $DD00 as written: bank 0
  // Every write to the VIC's and the CIAs' registers, with its cycle.
  std::vector<IoWrite> io_writes;
  // The cycles the VIC took from the CPU, by machine line (cycle / 63).
  std::map<uint64_t, int> stolen;
  // The keyboard: the rows read at $DC01 for the columns driven low in
  // $DC00; none down when unset.
  std::function<uint8_t(uint8_t columns)> keyboard;
  // Called before each instruction; returns true when it did the
  // instruction's work itself (a trapped KERNAL call).
  std::function<bool(C64Machine&)> trap;

  // The bytes of a PRG file at its load address; returns that address.
  uint16_t LoadPrg(const std::vector<uint8_t>& prg);
  // Calls `address` as SYS does (JSR): the run ends when it returns.
  void Call(uint16_t address);
  // Runs until pc equals `stop` (before its instruction), the call
  // returns, or `cycles` more cycles pass. True when `stop` was reached.
  bool RunUntil(uint16_t stop, uint64_t cycles);
  bool returned() const { return returned_; }
  // One instruction.
  void Step();

  // What a CPU read would see, without its side effects.
  uint8_t Peek(uint16_t address) const;
  // Pops a return address as RTS would, for traps.
  void ReturnFromTrap();
  bool BaLow(uint64_t at) const;

 private:
  uint8_t Read(uint16_t address);
  void Write(uint16_t address, uint8_t value);
  uint8_t Fetch() { return Read(pc++); }
  void Push(uint8_t value) { Write(static_cast<uint16_t>(0x100 | s--), value); }
  uint8_t Pull() { return Read(static_cast<uint16_t>(0x100 | ++s)); }

  uint16_t AddressOf(int mode, bool store);
  void SetZN(uint8_t value);
  void AddWithCarry(uint8_t value);
  void SubtractWithCarry(uint8_t value);
  void Compare(uint8_t reg, uint8_t value);
  uint8_t Shift(int op, uint8_t value);
  void Branch(bool taken);

  static constexpr uint16_t ReturnSentinel = 0xFFF0;
  bool returned_ = false;
};

// A keyboard with one key down: `column` and `row` of the C64's matrix.
std::function<uint8_t(uint8_t)> KeyDown(int column, int row);

}  // namespace mirvolt::test
