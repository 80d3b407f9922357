// D64 disk images, as a 1541 drive formats and fills them: 35 tracks of 17
// to 21 sectors of 256 bytes, the block availability map (BAM) and the
// directory on track 18, and every file a chain of sectors, each sector
// starting with a link to the next. The layout is described once, below,
// and the writer and the reader both go by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

namespace d64 {
constexpr int TrackCount = 35;  // tracks 1 to 35
constexpr int SectorCount = 683;
constexpr size_t SectorSize = 256;
constexpr size_t ImageSize = SectorSize * SectorCount;  // 174,848

// Sectors per track in the drive's four speed zones.
constexpr int SectorsOnTrack(int track) {
  return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}
// Where sector `sector` of track `track` starts in the image: the tracks one
// after the other, each sector after sector.
constexpr size_t SectorOffset(int track, int sector) {
  size_t before = 0;
  for (int t = 1; t < track; ++t) before += static_cast<size_t>(SectorsOnTrack(t));
  return (before + static_cast<size_t>(sector)) * SectorSize;
}

// Every sector of a chain (a file, the directory) starts with the track
// and sector of the next. Track 0 ends the chain; then the sector byte of a
// file's last sector is the offset of its last byte in use (1 when it holds
// none), and that of the directory's last sector is $FF.
constexpr size_t LinkTrack = 0;
constexpr size_t LinkSector = 1;
constexpr size_t Data = 2;
constexpr size_t DataPerSector = SectorSize - Data;  // 254
constexpr uint8_t EndOfChain = 0;
constexpr uint8_t EndOfDirectory = 0xFF;

// Track 18 holds the BAM in sector 0 and the directory from sector 1 on;
// the drive stores no file there, so its 19 sectors are not counted free.
constexpr int DirectoryTrack = 18;
constexpr int BamSector = 0;
constexpr int FirstDirectorySector = 1;
constexpr int FreeBlocksWhenEmpty = SectorCount - 19;  // 664

// The sectors that follow one another in a chain lie this far apart, so
// that the drive has time to handle one while the disk turns to the next.
constexpr int FileInterleave = 10;
constexpr int DirectoryInterleave = 3;

// Names in the BAM and the directory are padded with shifted spaces.
constexpr uint8_t Padding = 0xA0;
constexpr size_t NameLength = 16;

// The BAM sector.
namespace bam {
constexpr size_t DirectoryLink = 0;  // track and sector of the first directory sector
constexpr size_t DosVersion = 2;     // 'A'
constexpr uint8_t DosVersionA = 0x41;
// Four bytes for each track from track 1: its count of free sectors, then
// one bit a sector, sector 0 in bit 0 of the first byte, 1 when free.
constexpr size_t Tracks = 4;
constexpr size_t TrackEntrySize = 4;
constexpr size_t DiskName = 0x90;  // 16 bytes, padded
constexpr size_t DiskId = 0xA2;    // 2 bytes
constexpr size_t DosType = 0xA5;   // "2A"
// Shifted spaces fill the bytes around the ID and the DOS type.
constexpr std::array<size_t, 7> PaddingBytes{0xA0, 0xA1, 0xA4, 0xA7, 0xA8, 0xA9, 0xAA};
}  // namespace bam

// A directory sector holds eight entries of 32 bytes; the link of the
// sector is the first two bytes of its first entry.
namespace entry {
constexpr size_t Size = 32;
constexpr int PerSector = 8;
constexpr size_t FileType = 2;
constexpr uint8_t ClosedPrg = 0x82;  // a PRG file, closed properly
constexpr size_t FirstTrack = 3;
constexpr size_t FirstSector = 4;
constexpr size_t Name = 5;     // 16 bytes, padded
constexpr size_t Blocks = 30;  // the file's count of sectors, low byte first
}  // namespace entry
// The directory's 18 sectors of eight entries.
constexpr int MaxFiles = (SectorsOnTrack(DirectoryTrack) - FirstDirectorySector) * entry::PerSector;
}  // namespace d64

// The sectors a file of `size` bytes takes (a file of no bytes takes one).
int D64BlocksFor(size_t size);

// A name as the disk keeps it: letters in capitals, digits, spaces and the
// signs "-." as they are, every other character a "-" (so that the name can
// be typed in a LOAD command), cut to 16 characters.
std::string D64Name(std::string_view name);

// A disk image being filled, file after file.
struct D64Disk {
  std::vector<uint8_t> image;  // ImageSize bytes
  int file_count = 0;
  // Where the next file's first sector is looked for.
  int last_track = 0;
  int last_sector = 0;
};

// A freshly formatted disk with its name and its two-character ID, both as
// D64Name writes them.
D64Disk NewD64Disk(std::string_view disk_name, std::string_view disk_id);

// Sectors still free for files.
int D64FreeBlocks(const D64Disk& disk);

// Writes `bytes` as the PRG file `name` (given as D64Name writes it). When
// it does not fit (not enough free blocks, the directory full, or a file of
// that name on the disk) the disk is left as it was and the sentence says
// why, naming the file; else the sentence is empty.
std::string AddD64File(D64Disk& disk, std::string_view name, std::span<const uint8_t> bytes);

// What a disk image holds, as a 1541 would list and load it.
struct D64File {
  std::string name;  // the padding taken off
  uint8_t type = 0;
  int blocks = 0;  // as the directory gives it
  std::vector<uint8_t> bytes;
};
struct D64Listing {
  std::string disk_name;
  std::string disk_id;
  int free_blocks = 0;  // as the BAM counts it, track 18 aside
  std::vector<D64File> files;
  std::string error;  // why the image could not be read; empty when it could
  bool ok() const { return error.empty(); }
};
// Reads the BAM, the directory and every file's chain. A chain that leaves
// the disk or runs in a loop, or an image of another size, is refused.
D64Listing ReadD64(std::span<const uint8_t> image);

}  // namespace mirvolt
