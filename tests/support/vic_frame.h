// The picture the VIC-II shows in one frame of a test machine's run, worked
// out from its memory and the log of its register writes: the VIC's own
// counters line by line (VCBASE, VC, RC, display or idle state), the screen
// memory read on badlines, at the cycle each read happens, and the bitmap
// modes. Enough of the VIC for bitmap pictures in the 25-row window (raster
// lines 51-250) with the border and sprites left out.
//
// The rules are the VIC's as documented: in cycle 14 VC takes VCBASE and a
// badline condition then resets RC; a badline holds BA low from its first
// cycle in 12-54, and the VIC's reads of screen memory (cycles 15-54) see
// $FF while BA has been low for fewer than three cycles; in cycle 58 RC = 7
// ends the row (VCBASE takes VC) and RC counts on while the display runs.
#pragma once

#include <cstdint>
#include <vector>

#include "support/c64_machine.h"

namespace mirvolt::test {

// 320 x 200 colour numbers, row after row; 16 where the VIC showed no
// display (idle state).
std::vector<uint8_t> VicFrame(const C64Machine& machine, uint64_t frame);

}  // namespace mirvolt::test
