// The test machine's 6502 against timings the processor's documentation
// gives, and its VIC against the cycles a badline takes: the viewer tests
// trust both.
#include "support/c64_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::test {
namespace {

struct TimingCase {
  std::string what;
  std::vector<uint8_t> code;  // at $1000
  uint8_t x = 0, y = 0, p = 0x24;
  int cycles;
};

TEST(C64Machine, InstructionsTakeTheirDocumentedCycles) {
  const TimingCase cases[] = {
      {"LDA #", {0xA9, 0x01}, 0, 0, 0x24, 2},
      {"LDA zp", {0xA5, 0x10}, 0, 0, 0x24, 3},
      {"LDA zp,X", {0xB5, 0x10}, 1, 0, 0x24, 4},
      {"LDX zp,Y", {0xB6, 0x10}, 0, 1, 0x24, 4},
      {"LDA abs", {0xAD, 0x34, 0x12}, 0, 0, 0x24, 4},
      {"LDA abs,X in the page", {0xBD, 0xF0, 0x12}, 0x0F, 0, 0x24, 4},
      {"LDA abs,X across a page", {0xBD, 0xF0, 0x12}, 0x10, 0, 0x24, 5},
      {"LDA abs,Y across a page", {0xB9, 0xFF, 0x12}, 0, 1, 0x24, 5},
      {"STA abs,X in the page", {0x9D, 0x00, 0x12}, 1, 0, 0x24, 5},
      {"LDA (zp,X)", {0xA1, 0x20}, 0, 0, 0x24, 6},
      {"LDA (zp),Y in the page", {0xB1, 0x30}, 0, 0x01, 0x24, 5},
      {"LDA (zp),Y across a page", {0xB1, 0x30}, 0, 0x20, 0x24, 6},
      {"STA (zp),Y", {0x91, 0x30}, 0, 0x01, 0x24, 6},
      {"INC abs", {0xEE, 0x34, 0x12}, 0, 0, 0x24, 6},
      {"INC abs,X", {0xFE, 0x34, 0x12}, 0, 0, 0x24, 7},
      {"ASL zp", {0x06, 0x10}, 0, 0, 0x24, 5},
      {"ROR A", {0x6A}, 0, 0, 0x24, 2},
      {"BIT zp", {0x24, 0x10}, 0, 0, 0x24, 3},
      {"NOP", {0xEA}, 0, 0, 0x24, 2},
      {"BNE not taken", {0xD0, 0x10}, 0, 0, 0x26, 2},
      {"BNE taken in the page", {0xD0, 0x10}, 0, 0, 0x24, 3},
      {"BNE taken across a page", {0xD0, 0xF0}, 0, 0, 0x24, 4},
      {"JMP abs", {0x4C, 0x00, 0x20}, 0, 0, 0x24, 3},
      {"JMP (ind)", {0x6C, 0x40, 0x00}, 0, 0, 0x24, 5},
      {"JSR", {0x20, 0x00, 0x20}, 0, 0, 0x24, 6},
      {"PHA", {0x48}, 0, 0, 0x24, 3},
      {"PLA", {0x68}, 0, 0, 0x24, 4},
      {"PHP", {0x08}, 0, 0, 0x24, 3},
      {"PLP", {0x28}, 0, 0, 0x24, 4},
      {"RTS", {0x60}, 0, 0, 0x24, 6},
      {"RTI", {0x40}, 0, 0, 0x24, 6},
      {"BRK", {0x00, 0x00}, 0, 0, 0x24, 7},
  };
  for (const TimingCase& c : cases) {
    C64Machine machine;
    machine.vic[0x11] = 0x0B;  // no badlines
    machine.ram[0x20] = 0x00;  // (zp,X) and (zp),Y pointers
    machine.ram[0x21] = 0x30;
    machine.ram[0x30] = 0xF0;
    machine.ram[0x31] = 0x12;
    for (size_t i = 0; i < c.code.size(); ++i) machine.ram[0x1000 + i] = c.code[i];
    machine.pc = 0x1000;
    machine.x = c.x;
    machine.y = c.y;
    machine.p = c.p;
    machine.s = 0xF0;
    machine.Step();
    EXPECT_FALSE(machine.jammed) << c.what;
    EXPECT_EQ(machine.cycle, static_cast<uint64_t>(c.cycles)) << c.what;
  }
}

TEST(C64Machine, ArithmeticFollowsTheProcessor) {
  struct Case {
    std::string what;
    uint8_t opcode;  // immediate ADC or SBC
    uint8_t a, operand, p;
    uint8_t result, flags;
  };
  const Case cases[] = {
      {"ADC carries out", 0x69, 0xFF, 0x01, 0x24, 0x00, 0x27},
      {"ADC overflows", 0x69, 0x7F, 0x01, 0x24, 0x80, 0xE4},
      {"SBC borrows", 0xE9, 0x00, 0x01, 0x25, 0xFF, 0xA4},
      {"decimal ADC 09 + 01", 0x69, 0x09, 0x01, 0x2C, 0x10, 0x2C},
      {"decimal ADC 99 + 01", 0x69, 0x99, 0x01, 0x2C, 0x00, 0xAD},
      {"decimal SBC 10 - 01", 0xE9, 0x10, 0x01, 0x2D, 0x09, 0x2D},
  };
  for (const Case& c : cases) {
    C64Machine machine;
    machine.ram[0x1000] = c.opcode;
    machine.ram[0x1001] = c.operand;
    machine.pc = 0x1000;
    machine.a = c.a;
    machine.p = c.p;
    machine.Step();
    EXPECT_EQ(machine.a, c.result) << c.what;
    // In decimal mode Z comes from the binary sum and N from the high digit
    // before its correction (99 + 01: 00 with N set), as the NMOS 6502 has it.
    EXPECT_EQ(machine.p & 0xC3, c.flags & 0xC3) << c.what;
  }
}

TEST(C64Machine, JmpIndirectTakesItsHighByteFromTheSamePage) {
  C64Machine machine;
  machine.ram[0x1000] = 0x6C;
  machine.ram[0x1001] = 0xFF;
  machine.ram[0x1002] = 0x12;
  machine.ram[0x12FF] = 0x34;
  machine.ram[0x1200] = 0x56;
  machine.ram[0x1300] = 0x99;
  machine.pc = 0x1000;
  machine.Step();
  EXPECT_EQ(machine.pc, 0x5634);
}

// A run of NOPs across line 51, the first badline with the KERNAL's scroll
// of 3: the VIC holds the CPU from cycle 12 to 54, and the raster register
// counts the lines.
TEST(C64Machine, BadlinesStopTheProcessorFromCycle12To54) {
  for (const uint8_t control : {uint8_t{0x1B}, uint8_t{0x0B}}) {
    C64Machine machine;
    machine.vic[0x11] = control;
    for (int i = 0; i < 0x200; ++i) machine.ram[0x1000 + i] = 0xEA;
    machine.pc = 0x1000;
    machine.cycle = CycleAt(0, 51, 1);
    while (machine.cycle < CycleAt(0, 52, 1)) machine.Step();
    const int expected = control & 0x10 ? 43 : 0;  // display off: no badline
    EXPECT_EQ(machine.stolen[51], expected) << std::hex << int{control};
    EXPECT_EQ(machine.Peek(0xD012), 52);
  }
}

TEST(C64Machine, AForcedBadlineStopsTheProcessorFromTheCycleAfterTheWrite) {
  // STA $D011 with scroll 4 on line 52 (4 = 52 & 7), its write in cycle 14.
  C64Machine machine;
  const uint8_t code[] = {0xA9, 0x1C, 0x8D, 0x11, 0xD0, 0xEA, 0xEA};
  for (size_t i = 0; i < sizeof code; ++i) machine.ram[0x1000 + i] = code[i];
  machine.pc = 0x1000;
  machine.cycle = CycleAt(0, 52, 9);
  machine.Step();  // LDA: cycles 9-10
  machine.Step();  // STA: cycles 11-14
  machine.Step();  // NOP: waits for cycle 55
  EXPECT_EQ(machine.io_writes.back().cycle, CycleAt(0, 52, 14));
  EXPECT_EQ(machine.stolen[52], 40);
  EXPECT_EQ(machine.cycle, CycleAt(0, 52, 57));
}

}  // namespace
}  // namespace mirvolt::test
