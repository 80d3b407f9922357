// libFuzzer target: D64 images read back, the fuzzer's bytes laid over the
// BAM, the directory and the sectors of a disk the writer filled, so that
// chains that leave the disk or run in loops, and names and block counts of
// every value, reach the reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "commodore/d64.h"

namespace {

std::vector<uint8_t> FilledDisk() {
  mirvolt::D64Disk disk = mirvolt::NewD64Disk("FUZZ", "MV");
  for (int i = 0; i < 20; ++i) {
    const std::vector<uint8_t> bytes(static_cast<size_t>(i) * 700 + 1, static_cast<uint8_t>(i));
    (void)mirvolt::AddD64File(disk, "F" + std::to_string(i), bytes);
  }
  return disk.image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> filled = FilledDisk();
  std::vector<uint8_t> image = filled;
  // The first bytes go over track 18, the rest over the files' first
  // sectors on track 17 and the tracks around it.
  const size_t track18 = mirvolt::d64::SectorOffset(mirvolt::d64::DirectoryTrack, 0);
  const size_t track16 = mirvolt::d64::SectorOffset(16, 0);
  for (size_t i = 0; i < size; ++i) {
    const size_t at = i < 19 * 256 ? track18 + i : track16 + (i - 19 * 256) % (track18 - track16);
    image[at] = data[i];
  }
  (void)mirvolt::ReadD64(image);
  return 0;
}
