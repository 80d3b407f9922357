/*
 * Runs 6502 machine code on a small model of the C64, counting cycles. A test loads a program with
 * LoadPrg, aims pc with Call and lets RunUntil repeat Step. Step offers each instruction to trap,
 * then fetches the opcode and hands it to read_op, store, modify or a case of its own.
 * Instructions reach memory through Read and Write at one cycle an access, so the number and order
 * of accesses, dummy reads included, are the timing. Read also waits while BaLow holds, and Write
 * logs VIC and CIA registers in io_writes with their cycle.
 */
#include "support/c64_machine.h"

namespace mirvolt::test {

namespace {

// Status bits.
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, U = 0x20, V = 0x40,
                  N = 0x80;

// Addressing modes.
enum Mode {
  Immediate,
  ZeroPage,
  ZeroPageX,
  ZeroPageY,
  Absolute,
  AbsoluteX,
  AbsoluteY,
  IndirectX,
  // AddressOf handles this mode in its default arm, so a mode added here needs a case there or it
  // will act as this one.
  IndirectY,
};

// The operations that share an addressing scheme.
enum Op {
  Ora, And, Eor, Adc, Sta, Lda, Cmp, Sbc,   // group 1
  Asl, Rol, Lsr, Ror, Stx, Ldx, Dec, Inc,   // group 2
  // Bit is the default arm of read_op, as Dec is of Shift: an operation added without a case would
  // silently act as one of them.
  Bit, Sty, Ldy, Cpy, Cpx,                  // group 0
};

// These four ranges leave out 0xD400 to 0xD7FF and 0xDE00 to 0xDFFF. There Peek gives 0 and Write
// drops the value, though its cycle still passes.
constexpr bool IsVic(uint16_t address) { return address >= 0xD000 && address < 0xD400; }
constexpr bool IsColour(uint16_t address) { return address >= 0xD800 && address < 0xDC00; }
constexpr bool IsCia1(uint16_t address) { return address >= 0xDC00 && address < 0xDD00; }
constexpr bool IsCia2(uint16_t address) { return address >= 0xDD00 && address < 0xDE00; }

}  // namespace

// The 0x1B in register 0x11 has bit 4 set and 3 in its low bits, so BaLow finds bad lines from the
// start: 51, 59 and so on to 243.
C64Machine::C64Machine() {
  // The registers as the KERNAL leaves them at the READY prompt.
  vic[0x11] = 0x1B;
  vic[0x16] = 0xC8;
  vic[0x18] = 0x15;
  vic[0x20] = 0x0E;
  vic[0x21] = 0x06;
}

// Acts as a keyboard with one key held. A zero bit selects a column and a pressed key pulls its
// row bit low: column 7, row 4 answers 0xEF to 0x7F, but 0xFF to 0xBF, which selects another
// column.
std::function<uint8_t(uint8_t)> KeyDown(int column, int row) {
  return [column, row](uint8_t columns) -> uint8_t {
    if (columns & (1 << column)) return 0xFF;
    return static_cast<uint8_t>(~(1 << row));
  };
}

// The first two bytes are the load address, low byte first: 01 08 gives 0x0801. prg must hold at
// least these two. The rest goes straight into ram, also beneath the I/O area, and wraps from
// 0xFFFF to 0.
uint16_t C64Machine::LoadPrg(const std::vector<uint8_t>& prg) {
  const auto address = static_cast<uint16_t>(prg[0] | prg[1] << 8);
  for (size_t i = 2; i < prg.size(); ++i) ram[(address + i - 2) & 0xFFFF] = prg[i];
  return address;
}

// Only prepares the call, without using cycles; RunUntil then runs it. The pushed address makes
// the routine's last RTS land on ReturnSentinel. The registers a, x and y are left alone, so they
// can carry arguments.
void C64Machine::Call(uint16_t address) {
  // JSR leaves the address of its last byte: RTS returns to the byte after.
  ram[static_cast<uint16_t>(0x100 | s--)] = (ReturnSentinel - 1) >> 8;
  ram[static_cast<uint16_t>(0x100 | s--)] = (ReturnSentinel - 1) & 0xFF;
  pc = address;
  returned_ = false;
}

// For a trap that replaces a routine: does the work of its RTS and charges the same 6 cycles. The
// bytes come directly from ram, so BaLow cannot delay them.
void C64Machine::ReturnFromTrap() {
  const uint8_t lo = ram[static_cast<uint16_t>(0x100 | ++s)];
  const uint8_t hi = ram[static_cast<uint16_t>(0x100 | ++s)];
  pc = static_cast<uint16_t>((hi << 8 | lo) + 1);
  cycle += 6;
}

// True means pc has reached stop and the instruction there has not run. False means the cycles ran
// out, an opcode jammed or the call returned; returned_ marks the last of these. The budget is
// checked between instructions, so the last one may overrun it, and a budget of 0 gives false even
// at stop.
bool C64Machine::RunUntil(uint16_t stop, uint64_t cycles) {
  const uint64_t end = cycle + cycles;
  while (cycle < end && !jammed) {
    // Tested before Step, so nothing is executed at the sentinel address.
    if (pc == ReturnSentinel) {
      returned_ = true;
      return false;
    }
    if (pc == stop) return true;
    Step();
  }
  return false;
}

// True in cycles 12 to 54 of a bad line, when the VIC needs the bus: 3 cycles of warning and 40 of
// fetching. Register 0x11 is taken as it stands now, so a program that changes its low three bits
// in time can cause or avoid a bad line.
bool C64Machine::BaLow(uint64_t at) const {
  const RasterPosition position = PositionOf(at);
  if (position.line < 48 || position.line > 247) return false;
  if (position.cycle < 12 || position.cycle > 54) return false;
  // With bit 4 clear the screen is blanked and no cycles are lost.
  if (!(vic[0x11] & 0x10)) return false;
  return (position.line & 7) == (vic[0x11] & 7);
}

// Gives what the processor would read at this moment, but neither waits nor moves cycle, so a test
// may call it freely.
uint8_t C64Machine::Peek(uint16_t address) const {
  if (IsVic(address)) {
    const int reg = address & 0x3F;
    const int line = PositionOf(cycle).line;
    if (reg == 0x11) return static_cast<uint8_t>((vic[0x11] & 0x7F) | (line & 0x100 ? 0x80 : 0));
    if (reg == 0x12) return static_cast<uint8_t>(line & 0xFF);
    return vic[static_cast<size_t>(reg)];
  }
  if (IsColour(address)) return colour_memory[address - 0xD800u] & 0x0F;
  if (IsCia1(address)) {
    if ((address & 0x0F) == 0) return cia1_columns;
    if ((address & 0x0F) == 1) return keyboard ? keyboard(cia1_columns) : 0xFF;
    return 0xFF;
  }
  if (IsCia2(address)) return (address & 0x0F) == 0 ? cia2_port : 0xFF;
  // Must follow the colour and CIA tests, whose ranges it would otherwise swallow.
  if (address >= 0xD400 && address < 0xE000) return 0;
  return ram[address];
}

// Takes one cycle plus the wait for BaLow. Lost cycles are counted in stolen by raster lines run
// since cycle 0, not by the line on screen. The value is taken after the wait, so a raster
// register shows the line at which the read really happens.
uint8_t C64Machine::Read(uint16_t address) {
  while (BaLow(cycle)) {
    ++stolen[cycle / CyclesPerLine];
    ++cycle;
  }
  const uint8_t value = Peek(address);
  ++cycle;
  return value;
}

// Does not ask BaLow, because the 6502 is held on reads only. Mirrors are logged under their base
// address, 0xD060 as 0xD020, with the cycle of the write itself.
void C64Machine::Write(uint16_t address, uint8_t value) {
  if (IsVic(address)) {
    vic[address & 0x3F] = value;
    io_writes.push_back({static_cast<uint16_t>(0xD000 | (address & 0x3F)), value, cycle});
  } else if (IsColour(address)) {
    colour_memory[address - 0xD800u] = value & 0x0F;
  } else if (IsCia1(address) || IsCia2(address)) {
    const auto reg = static_cast<uint16_t>((address & 0xFF00) | (address & 0x0F));
    if (reg == 0xDC00) cia1_columns = value;
    if (reg == 0xDD00) cia2_port = value;
    io_writes.push_back({reg, value, cycle});
  } else if (address < 0xD000 || address >= 0xE000) {
    ram[address] = value;  // RAM also under the ROMs, as the C64 writes there
  }
  ++cycle;
}

// The address an instruction works on, with the dummy reads of the real
// processor: indexed reads take a cycle more only across a page, stores and
// read-modify-writes always.
uint16_t C64Machine::AddressOf(int mode, bool store) {
  switch (mode) {
    case Immediate:
      // Only points at the operand; the Read in read_op then gets it and spends the cycle.
      return pc++;
    case ZeroPage:
      return Fetch();
    case ZeroPageX:
    case ZeroPageY: {
      const uint8_t base = Fetch();
      Read(base);
      // The sum stays in the zero page: base 0xF0 with index 0x20 gives 0x10, not 0x110.
      return static_cast<uint8_t>(base + (mode == ZeroPageX ? x : y));
    }
    case Absolute: {
      // Fetched in a statement of its own, as C++ does not fix which operand of | is evaluated
      // first.
      const uint8_t lo = Fetch();
      return static_cast<uint16_t>(lo | Fetch() << 8);
    }
    case AbsoluteX:
    case AbsoluteY: {
      const uint8_t lo = Fetch();
      const auto base = static_cast<uint16_t>(lo | Fetch() << 8);
      const auto address = static_cast<uint16_t>(base + (mode == AbsoluteX ? x : y));
      // The index is added to the low byte first, and the carry reaches the high byte a cycle
      // later: 0x10F0 plus 0x20 reads 0x1010 before 0x1110. A store spends this cycle even without
      // a carry, as it cannot take back a write to the wrong page.
      if (store || (address & 0xFF00) != (base & 0xFF00))
        Read(static_cast<uint16_t>((base & 0xFF00) | (address & 0xFF)));
      return address;
    }
    case IndirectX: {
      const uint8_t base = Fetch();
      Read(base);
      const auto pointer = static_cast<uint8_t>(base + x);
      const uint8_t lo = Read(pointer);
      // The pointer wraps too: with its low byte at 0xFF, the high byte comes from 0x00.
      return static_cast<uint16_t>(lo | Read(static_cast<uint8_t>(pointer + 1)) << 8);
    }
    default: {  // IndirectY
      const uint8_t pointer = Fetch();
      const uint8_t lo = Read(pointer);
      const auto base = static_cast<uint16_t>(lo | Read(static_cast<uint8_t>(pointer + 1)) << 8);
      const auto address = static_cast<uint16_t>(base + y);
      if (store || (address & 0xFF00) != (base & 0xFF00))
        Read(static_cast<uint16_t>((base & 0xFF00) | (address & 0xFF)));
      return address;
    }
  }
}

void C64Machine::SetZN(uint8_t value) {
  p = static_cast<uint8_t>((p & ~(Z | N)) | (value == 0 ? Z : 0) | (value & N));
}

void C64Machine::AddWithCarry(uint8_t value) {
  const int carry = p & C;
  const int sum = a + value + carry;
  uint8_t flags = static_cast<uint8_t>(p & ~(C | Z | V | N));
  if (static_cast<uint8_t>(sum) == 0) flags |= Z;
  if (!(p & D)) {
    if (sum > 0xFF) flags |= C;
    // Signed overflow: both inputs share a sign that the sum lacks, as in 0x50 + 0x50 = 0xA0.
    if (~(a ^ value) & (a ^ sum) & 0x80) flags |= V;
    if (sum & 0x80) flags |= N;
    a = static_cast<uint8_t>(sum);
  } else {
    // NMOS decimal mode: Z from the binary sum, N and V from the high digit
    // before its correction.
    int lo = (a & 0x0F) + (value & 0x0F) + carry;
    // For 58 + 46 with carry in, lo is 15 and becomes 21. Then hi is 5 + 4 + 1 = 10, which sets N
    // and V, and becomes 16: carry out and 0x05 in a, for 105.
    if (lo > 9) lo += 6;
    int hi = (a >> 4) + (value >> 4) + (lo > 0x0F ? 1 : 0);
    if (hi & 0x08) flags |= N;
    if (~(a ^ value) & (a ^ (hi << 4)) & 0x80) flags |= V;
    if (hi > 9) hi += 6;
    if (hi > 0x0F) flags |= C;
    a = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
  }
  p = flags;
}

void C64Machine::SubtractWithCarry(uint8_t value) {
  // A set carry means no borrow, the reverse of many processors.
  const int borrow = (p & C) ? 0 : 1;
  const int difference = a - value - borrow;
  uint8_t flags = static_cast<uint8_t>(p & ~(C | Z | V | N));
  if (difference >= 0) flags |= C;
  if (static_cast<uint8_t>(difference) == 0) flags |= Z;
  // Here the inputs differ in sign and the result leaves the sign of a: 0x80 - 0x01 = 0x7F sets V.
  if ((a ^ value) & (a ^ difference) & 0x80) flags |= V;
  if (difference & 0x80) flags |= N;
  if (!(p & D)) {
    a = static_cast<uint8_t>(difference);
  } else {
    // NMOS decimal mode: flags as in binary, the digits corrected.
    int lo = (a & 0x0F) - (value & 0x0F) - borrow;
    int hi = (a >> 4) - (value >> 4);
    // For 10 - 1, lo is -1 and becomes -7, whose low four bits are 9, while hi falls from 1 to 0:
    // the result is 0x09.
    if (lo < 0) {
      lo -= 6;
      --hi;
    }
    if (hi < 0) hi -= 6;
    a = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
  }
  p = flags;
}

// An unsigned comparison that ignores the carry and decimal mode and leaves V alone. 5 against 7
// clears C, and the difference 0xFE sets N.
void C64Machine::Compare(uint8_t reg, uint8_t value) {
  p = static_cast<uint8_t>((p & ~C) | (reg >= value ? C : 0));
  SetZN(static_cast<uint8_t>(reg - value));
}

uint8_t C64Machine::Shift(int op, uint8_t value) {
  // Saved before p changes, since the bit shifted out replaces the carry that Rol and Ror shift
  // in: Ror of 0x01 with C set gives 0x80 and C set again. Inc and Dec leave C as it was.
  const int carry_in = p & C;
  int result = 0;
  switch (op) {
    case Asl:
      p = static_cast<uint8_t>((p & ~C) | (value >> 7));
      result = value << 1;
      break;
    case Rol:
      p = static_cast<uint8_t>((p & ~C) | (value >> 7));
      result = value << 1 | carry_in;
      break;
    case Lsr:
      p = static_cast<uint8_t>((p & ~C) | (value & 1));
      result = value >> 1;
      break;
    case Ror:
      p = static_cast<uint8_t>((p & ~C) | (value & 1));
      result = value >> 1 | carry_in << 7;
      break;
    case Inc:
      result = value + 1;
      break;
    default:  // Dec
      result = value - 1;
      break;
  }
  const auto byte = static_cast<uint8_t>(result);
  SetZN(byte);
  return byte;
}

void C64Machine::Branch(bool taken) {
  // Fetched even when the branch is not taken, to bring pc past it; the offset counts from there.
  const auto offset = static_cast<int8_t>(Fetch());
  if (!taken) return;
  Read(pc);
  const auto target = static_cast<uint16_t>(pc + offset);
  // The low byte of pc is corrected first: from 0x10F0 by 0x20, 0x1010 is read before going on at
  // 0x1110.
  if ((target & 0xFF00) != (pc & 0xFF00)) Read(static_cast<uint16_t>((pc & 0xFF00) | (target & 0xFF)));
  pc = target;
}

void C64Machine::Step() {
  // A trap that returns true has dealt with this step itself. It has to move pc or cycle on, as
  // ReturnFromTrap does, or RunUntil may meet it again without end.
  if (trap && trap(*this)) return;
  const uint8_t opcode = Fetch();

  // A read-type instruction of groups 0 to 2 on its operand.
  const auto read_op = [&](int op, int mode) {
    const uint8_t value = Read(AddressOf(mode, false));
    switch (op) {
      case Ora: a |= value; SetZN(a); break;
      case And: a &= value; SetZN(a); break;
      case Eor: a ^= value; SetZN(a); break;
      case Adc: AddWithCarry(value); break;
      case Lda: a = value; SetZN(a); break;
      case Cmp: Compare(a, value); break;
      case Sbc: SubtractWithCarry(value); break;
      case Ldx: x = value; SetZN(x); break;
      case Ldy: y = value; SetZN(y); break;
      case Cpx: Compare(x, value); break;
      case Cpy: Compare(y, value); break;
      default:  // Bit
        // V and N are bits 6 and 7 of the flags and of the operand alike, so they are copied by
        // mask; a matters only for Z.
        p = static_cast<uint8_t>((p & ~(Z | V | N)) | ((a & value) == 0 ? Z : 0) | (value & (V | N)));
        break;
    }
  };
  const auto store = [&](uint8_t value, int mode) { Write(AddressOf(mode, true), value); };
  // Read, write the old value back, write the new one.
  const auto modify = [&](int op, int mode) {
    const uint16_t address = AddressOf(mode, true);
    const uint8_t value = Read(address);
    // This write is logged as well, so an INC of a VIC register leaves two entries in io_writes,
    // one cycle apart.
    Write(address, value);
    Write(address, Shift(op, value));
  };
  // The following byte is read and dropped. pc stays, so the same byte is fetched again as the
  // next opcode.
  const auto implied = [&] { Read(pc); };

  switch (opcode) {
    // Group 1: ORA AND EOR ADC STA LDA CMP SBC.
    case 0x09: read_op(Ora, Immediate); break;
    case 0x05: read_op(Ora, ZeroPage); break;
    case 0x15: read_op(Ora, ZeroPageX); break;
    case 0x0D: read_op(Ora, Absolute); break;
    case 0x1D: read_op(Ora, AbsoluteX); break;
    case 0x19: read_op(Ora, AbsoluteY); break;
    case 0x01: read_op(Ora, IndirectX); break;
    case 0x11: read_op(Ora, IndirectY); break;
    case 0x29: read_op(And, Immediate); break;
    case 0x25: read_op(And, ZeroPage); break;
    case 0x35: read_op(And, ZeroPageX); break;
    case 0x2D: read_op(And, Absolute); break;
    case 0x3D: read_op(And, AbsoluteX); break;
    case 0x39: read_op(And, AbsoluteY); break;
    case 0x21: read_op(And, IndirectX); break;
    case 0x31: read_op(And, IndirectY); break;
    case 0x49: read_op(Eor, Immediate); break;
    case 0x45: read_op(Eor, ZeroPage); break;
    case 0x55: read_op(Eor, ZeroPageX); break;
    case 0x4D: read_op(Eor, Absolute); break;
    case 0x5D: read_op(Eor, AbsoluteX); break;
    case 0x59: read_op(Eor, AbsoluteY); break;
    case 0x41: read_op(Eor, IndirectX); break;
    case 0x51: read_op(Eor, IndirectY); break;
    case 0x69: read_op(Adc, Immediate); break;
    case 0x65: read_op(Adc, ZeroPage); break;
    case 0x75: read_op(Adc, ZeroPageX); break;
    case 0x6D: read_op(Adc, Absolute); break;
    case 0x7D: read_op(Adc, AbsoluteX); break;
    case 0x79: read_op(Adc, AbsoluteY); break;
    case 0x61: read_op(Adc, IndirectX); break;
    case 0x71: read_op(Adc, IndirectY); break;
    case 0x85: store(a, ZeroPage); break;
    case 0x95: store(a, ZeroPageX); break;
    case 0x8D: store(a, Absolute); break;
    case 0x9D: store(a, AbsoluteX); break;
    case 0x99: store(a, AbsoluteY); break;
    case 0x81: store(a, IndirectX); break;
    case 0x91: store(a, IndirectY); break;
    case 0xA9: read_op(Lda, Immediate); break;
    case 0xA5: read_op(Lda, ZeroPage); break;
    case 0xB5: read_op(Lda, ZeroPageX); break;
    case 0xAD: read_op(Lda, Absolute); break;
    case 0xBD: read_op(Lda, AbsoluteX); break;
    case 0xB9: read_op(Lda, AbsoluteY); break;
    case 0xA1: read_op(Lda, IndirectX); break;
    case 0xB1: read_op(Lda, IndirectY); break;
    case 0xC9: read_op(Cmp, Immediate); break;
    case 0xC5: read_op(Cmp, ZeroPage); break;
    case 0xD5: read_op(Cmp, ZeroPageX); break;
    case 0xCD: read_op(Cmp, Absolute); break;
    case 0xDD: read_op(Cmp, AbsoluteX); break;
    case 0xD9: read_op(Cmp, AbsoluteY); break;
    case 0xC1: read_op(Cmp, IndirectX); break;
    case 0xD1: read_op(Cmp, IndirectY); break;
    case 0xE9: read_op(Sbc, Immediate); break;
    case 0xE5: read_op(Sbc, ZeroPage); break;
    case 0xF5: read_op(Sbc, ZeroPageX); break;
    case 0xED: read_op(Sbc, Absolute); break;
    case 0xFD: read_op(Sbc, AbsoluteX); break;
    case 0xF9: read_op(Sbc, AbsoluteY); break;
    case 0xE1: read_op(Sbc, IndirectX); break;
    case 0xF1: read_op(Sbc, IndirectY); break;

    // Group 2: shifts, INC, DEC, LDX, STX.
    case 0x0A: implied(); a = Shift(Asl, a); break;
    case 0x2A: implied(); a = Shift(Rol, a); break;
    case 0x4A: implied(); a = Shift(Lsr, a); break;
    case 0x6A: implied(); a = Shift(Ror, a); break;
    case 0x06: modify(Asl, ZeroPage); break;
    case 0x16: modify(Asl, ZeroPageX); break;
    case 0x0E: modify(Asl, Absolute); break;
    case 0x1E: modify(Asl, AbsoluteX); break;
    case 0x26: modify(Rol, ZeroPage); break;
    case 0x36: modify(Rol, ZeroPageX); break;
    case 0x2E: modify(Rol, Absolute); break;
    case 0x3E: modify(Rol, AbsoluteX); break;
    case 0x46: modify(Lsr, ZeroPage); break;
    case 0x56: modify(Lsr, ZeroPageX); break;
    case 0x4E: modify(Lsr, Absolute); break;
    case 0x5E: modify(Lsr, AbsoluteX); break;
    case 0x66: modify(Ror, ZeroPage); break;
    case 0x76: modify(Ror, ZeroPageX); break;
    case 0x6E: modify(Ror, Absolute); break;
    case 0x7E: modify(Ror, AbsoluteX); break;
    case 0xE6: modify(Inc, ZeroPage); break;
    case 0xF6: modify(Inc, ZeroPageX); break;
    case 0xEE: modify(Inc, Absolute); break;
    case 0xFE: modify(Inc, AbsoluteX); break;
    case 0xC6: modify(Dec, ZeroPage); break;
    case 0xD6: modify(Dec, ZeroPageX); break;
    case 0xCE: modify(Dec, Absolute); break;
    case 0xDE: modify(Dec, AbsoluteX); break;
    case 0xA2: read_op(Ldx, Immediate); break;
    case 0xA6: read_op(Ldx, ZeroPage); break;
    // LDX and STX index by y, since x is the register they load or store.
    case 0xB6: read_op(Ldx, ZeroPageY); break;
    case 0xAE: read_op(Ldx, Absolute); break;
    case 0xBE: read_op(Ldx, AbsoluteY); break;
    case 0x86: store(x, ZeroPage); break;
    case 0x96: store(x, ZeroPageY); break;
    case 0x8E: store(x, Absolute); break;

    // Group 0: BIT, LDY, STY, CPX, CPY.
    case 0x24: read_op(Bit, ZeroPage); break;
    case 0x2C: read_op(Bit, Absolute); break;
    case 0xA0: read_op(Ldy, Immediate); break;
    case 0xA4: read_op(Ldy, ZeroPage); break;
    case 0xB4: read_op(Ldy, ZeroPageX); break;
    case 0xAC: read_op(Ldy, Absolute); break;
    case 0xBC: read_op(Ldy, AbsoluteX); break;
    case 0x84: store(y, ZeroPage); break;
    case 0x94: store(y, ZeroPageX); break;
    case 0x8C: store(y, Absolute); break;
    case 0xE0: read_op(Cpx, Immediate); break;
    case 0xE4: read_op(Cpx, ZeroPage); break;
    case 0xEC: read_op(Cpx, Absolute); break;
    case 0xC0: read_op(Cpy, Immediate); break;
    case 0xC4: read_op(Cpy, ZeroPage); break;
    case 0xCC: read_op(Cpy, Absolute); break;

    // Branches: 2 cycles, 3 taken, 4 taken across a page.
    case 0x10: Branch(!(p & N)); break;
    case 0x30: Branch(p & N); break;
    case 0x50: Branch(!(p & V)); break;
    case 0x70: Branch(p & V); break;
    case 0x90: Branch(!(p & C)); break;
    case 0xB0: Branch(p & C); break;
    case 0xD0: Branch(!(p & Z)); break;
    case 0xF0: Branch(p & Z); break;

    // Jumps, calls, returns, interrupts.
    case 0x4C: pc = AddressOf(Absolute, false); break;
    case 0x6C: {
      // A pointer of 0x10FF takes its low byte from 0x10FF and its high byte from 0x1000.
      const uint16_t pointer = AddressOf(Absolute, false);
      const uint8_t lo = Read(pointer);
      // The 6502 takes the high byte from the same page.
      const uint8_t hi = Read(static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF)));
      pc = static_cast<uint16_t>(lo | hi << 8);
      break;
    }
    case 0x20: {
      const uint8_t lo = Fetch();
      Read(static_cast<uint16_t>(0x100 | s));
      // The high byte of the target is not fetched yet, so pc is at the last byte of the JSR, the
      // address RTS expects.
      Push(static_cast<uint8_t>(pc >> 8));
      Push(static_cast<uint8_t>(pc & 0xFF));
      pc = static_cast<uint16_t>(lo | Fetch() << 8);
      break;
    }
    case 0x60: {
      implied();
      Read(static_cast<uint16_t>(0x100 | s));
      const uint8_t lo = Pull();
      pc = static_cast<uint16_t>(lo | Pull() << 8);
      // Steps from the last byte of the JSR to the next instruction, which is why Call pushes
      // ReturnSentinel - 1.
      Read(pc++);
      break;
    }
    case 0x40: {
      implied();
      Read(static_cast<uint16_t>(0x100 | s));
      p = static_cast<uint8_t>((Pull() & ~B) | U);
      const uint8_t lo = Pull();
      // The pulled address is used as it is, without the step that RTS makes.
      pc = static_cast<uint16_t>(lo | Pull() << 8);
      break;
    }
    case 0x00: {
      // Skips the byte after BRK, so the pushed address is that of the opcode plus 2.
      Fetch();
      Push(static_cast<uint8_t>(pc >> 8));
      Push(static_cast<uint8_t>(pc & 0xFF));
      Push(p | B | U);
      p |= I;
      // Peek gives ram from 0xE000 up, so a test that reaches a BRK needs its vector in ram.
      const uint8_t lo = Read(0xFFFE);
      pc = static_cast<uint16_t>(lo | Read(0xFFFF) << 8);
      break;
    }

    // The stack.
    case 0x48: implied(); Push(a); break;
    case 0x08: implied(); Push(p | B | U); break;
    case 0x68: implied(); Read(static_cast<uint16_t>(0x100 | s)); a = Pull(); SetZN(a); break;
    case 0x28:
      implied();
      Read(static_cast<uint16_t>(0x100 | s));
      p = static_cast<uint8_t>((Pull() & ~B) | U);
      break;

    // Two-cycle implied instructions.
    case 0x18: implied(); p &= ~C; break;
    case 0x38: implied(); p |= C; break;
    case 0x58: implied(); p &= ~I; break;
    case 0x78: implied(); p |= I; break;
    case 0xB8: implied(); p &= ~V; break;
    case 0xD8: implied(); p &= ~D; break;
    case 0xF8: implied(); p |= D; break;
    case 0xAA: implied(); x = a; SetZN(x); break;
    case 0xA8: implied(); y = a; SetZN(y); break;
    case 0x8A: implied(); a = x; SetZN(a); break;
    case 0x98: implied(); a = y; SetZN(a); break;
    case 0xBA: implied(); x = s; SetZN(x); break;
    // Unlike the other transfers, TXS leaves Z and N alone.
    case 0x9A: implied(); s = x; break;
    case 0xE8: implied(); SetZN(++x); break;
    case 0xC8: implied(); SetZN(++y); break;
    case 0xCA: implied(); SetZN(--x); break;
    case 0x88: implied(); SetZN(--y); break;
    case 0xEA: implied(); break;

    default:
      // Any opcode without a case ends here. pc goes back to it, so a test can see where the
      // program stopped, and RunUntil gives up.
      jammed = true;
      --pc;
      break;
  }
}

}  // namespace mirvolt::test
