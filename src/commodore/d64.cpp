/*
 * Builds D64 disk images in memory and reads them back. NewD64Disk lays out an empty disk,
 * AddD64File puts one file at a time on it, and ReadD64 turns image bytes into a listing with the
 * files' contents. The BAM is the shared record of free sectors: the placement helpers look there,
 * and Take must mark a sector before the next search. Files and the directory are chains of
 * sectors, each beginning with a link to the next. Adding trusts the layout kept here, while
 * reading checks each link before following it.
 */
#include "commodore/d64.h"

#include <algorithm>

namespace mirvolt {

using namespace d64;

namespace {

// Does no range check: track and sector must be on the disk, or the pointer leaves the image. It
// points into the vector's storage, so it holds only while the image is not resized.
uint8_t* SectorAt(std::vector<uint8_t>& image, int track, int sector) {
  return image.data() + SectorOffset(track, sector);
}
const uint8_t* SectorAt(std::span<const uint8_t> image, int track, int sector) {
  return image.data() + SectorOffset(track, sector);
}

// Tracks count from 1, sectors from 0. The track is tested first, so that SectorsOnTrack is asked
// about existing tracks only.
bool OnDisk(int track, int sector) {
  return track >= 1 && track <= TrackCount && sector >= 0 && sector < SectorsOnTrack(track);
}

// The BAM's four bytes for `track`.
uint8_t* BamEntry(std::vector<uint8_t>& image, int track) {
  // Tracks start at 1 but the entries at 0, hence the track - 1. In an entry, byte 0 counts the
  // free sectors and the bytes after it hold one bit per sector.
  return SectorAt(image, DirectoryTrack, BamSector) + bam::Tracks +
         bam::TrackEntrySize * static_cast<size_t>(track - 1);
}
const uint8_t* BamEntry(std::span<const uint8_t> image, int track) {
  return SectorAt(image, DirectoryTrack, BamSector) + bam::Tracks +
         bam::TrackEntrySize * static_cast<size_t>(track - 1);
}

// A set bit means free. Sector 10 is bit 2 of the second bitmap byte: 10 / 8 = 1, past the count
// byte, and 10 % 8 = 2.
bool IsFree(std::vector<uint8_t>& image, int track, int sector) {
  return (BamEntry(image, track)[1 + sector / 8] >> (sector % 8)) & 1;
}
int FreeOnTrack(std::vector<uint8_t>& image, int track) { return BamEntry(image, track)[0]; }

// Clears the sector's bit and lowers the track's count together, since searches pick a track by
// its count and a sector by its bit. The sector must be free: taking one twice would lower the
// count again and part the two.
void Take(std::vector<uint8_t>& image, int track, int sector) {
  uint8_t* entry = BamEntry(image, track);
  entry[1 + sector / 8] = static_cast<uint8_t>(entry[1 + sector / 8] & ~(1 << (sector % 8)));
  --entry[0];
}

// The first free sector of `track` from `from` on, wrapping round; the track
// has one.
int FreeSectorFrom(std::vector<uint8_t>& image, int track, int from) {
  const int count = SectorsOnTrack(track);
  for (int step = 0; step < count; ++step) {
    const int sector = (from + step) % count;
    if (IsFree(image, track, sector)) return sector;
  }
  // Reached only when no bit is set, which callers rule out by looking at the track's free count
  // first.
  return -1;
}

struct Place {
  int track;
  int sector;
};

// A file's first sector, as the drive chooses it: on the track nearest the
// directory that has room, below it before above it.
Place FirstFileSector(std::vector<uint8_t>& image) {
  // With the directory on track 18 the order is 17, 19, 16, 20 and so on. Distance starts at 1,
  // which keeps file data off the directory track.
  for (int distance = 1; distance < DirectoryTrack; ++distance) {
    for (const int track : {DirectoryTrack - distance, DirectoryTrack + distance}) {
      if (track < 1 || track > TrackCount || FreeOnTrack(image, track) == 0) continue;
      return {track, FreeSectorFrom(image, track, 0)};
    }
  }
  // Track 0 means that no track has room. AddD64File compares the block count with the free total
  // beforehand, so it does not come to this.
  return {0, -1};
}

// The sector after `from` in a file: the interleave further on the same
// track while it has room, else the next track away from the directory
// (round to the other side past the edge of the disk).
Place NextFileSector(std::vector<uint8_t>& image, Place from) {
  // The interleave wraps within the track: with 10 on a track of 21 sectors, sector 15 leads to
  // (15 + 10) % 21 = 4, and the search goes on from there if 4 is taken.
  if (FreeOnTrack(image, from.track) > 0)
    return {from.track,
            FreeSectorFrom(image, from.track, (from.sector + FileInterleave) % SectorsOnTrack(from.track))};
  int track = from.track;
  // Walks outward and changes sides at the edge, skipping the directory track: from 17 down to 1,
  // then 19 up to 35, then 17 again. TrackCount tries are enough to visit each of the other
  // tracks.
  for (int tries = 0; tries < TrackCount; ++tries) {
    track = track < DirectoryTrack ? track - 1 : track + 1;
    if (track < 1) track = DirectoryTrack + 1;
    if (track > TrackCount) track = DirectoryTrack - 1;
    if (FreeOnTrack(image, track) > 0) return {track, FreeSectorFrom(image, track, 0)};
  }
  return {0, -1};
}

// Fills the whole field first, so a short name ends in padding; a longer one is cut at NameLength.
void PutName(uint8_t* at, std::string_view name) {
  std::fill(at, at + NameLength, Padding);
  std::copy_n(name.begin(), std::min(name.size(), NameLength), at);
}

// The name ends at the first padding byte. One that fills the field has none and is returned
// whole.
std::string NameAt(const uint8_t* at) {
  std::string name(reinterpret_cast<const char*>(at), NameLength);
  const size_t end = name.find(static_cast<char>(Padding));
  return end == std::string::npos ? name : name.substr(0, end);
}

// The directory's sectors, in chain order.
std::vector<int> DirectorySectors(std::vector<uint8_t>& image) {
  // Starts at the fixed first sector and goes on while the link stays on the directory track. The
  // chain must end, as NewD64Disk and AddD64File leave it.
  std::vector<int> sectors;
  int sector = FirstDirectorySector;
  for (;;) {
    sectors.push_back(sector);
    const uint8_t* at = SectorAt(image, DirectoryTrack, sector);
    if (at[LinkTrack] != DirectoryTrack) return sectors;
    sector = at[LinkSector];
  }
}

}  // namespace

int D64BlocksFor(size_t size) {
  // Rounds up: with 254 data bytes to a sector, 254 bytes need one block and 255 need two. An
  // empty file still takes one, because its directory entry must point at a sector.
  return std::max(1, static_cast<int>((size + DataPerSector - 1) / DataPerSector));
}

// Cuts before converting, and each remaining byte gives exactly one character, so "my_pic.bmp"
// becomes "MY-PIC.BMP" and a letter of two UTF-8 bytes becomes two dashes.
std::string D64Name(std::string_view name) {
  std::string kept;
  for (const char c : name.substr(0, NameLength)) {
    if (c >= 'a' && c <= 'z') {
      kept += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '.') {
      kept += c;
    } else {
      kept += '-';
    }
  }
  return kept;
}

D64Disk NewD64Disk(std::string_view disk_name, std::string_view disk_id) {
  D64Disk disk;
  // Zero filling also leaves the directory slots empty, since a file type of 0 marks an unused
  // one.
  disk.image.assign(ImageSize, 0);
  uint8_t* bam_sector = SectorAt(disk.image, DirectoryTrack, BamSector);
  bam_sector[bam::DirectoryLink] = DirectoryTrack;
  bam_sector[bam::DirectoryLink + 1] = FirstDirectorySector;
  bam_sector[bam::DosVersion] = bam::DosVersionA;
  for (int track = 1; track <= TrackCount; ++track) {
    uint8_t* entry = BamEntry(disk.image, track);
    const int count = SectorsOnTrack(track);
    entry[0] = static_cast<uint8_t>(count);
    // Sets one bit per existing sector; bits past the track's end stay 0 and so are never found
    // free. A track of 21 sectors gets FF FF 1F.
    for (int sector = 0; sector < count; ++sector)
      entry[1 + sector / 8] = static_cast<uint8_t>(entry[1 + sector / 8] | (1 << (sector % 8)));
  }
  // Must follow the loop above, which marks these two sectors free like the others.
  Take(disk.image, DirectoryTrack, BamSector);
  Take(disk.image, DirectoryTrack, FirstDirectorySector);
  PutName(bam_sector + bam::DiskName, D64Name(disk_name));
  for (const size_t at : bam::PaddingBytes) bam_sector[at] = Padding;
  // The id is always two characters, missing ones filled with '0': "7" gives "70".
  const std::string id = D64Name(disk_id);
  for (size_t i = 0; i < 2; ++i)
    bam_sector[bam::DiskId + i] = static_cast<uint8_t>(i < id.size() ? id[i] : '0');
  bam_sector[bam::DosType] = '2';
  bam_sector[bam::DosType + 1] = 'A';
  // An empty directory sector: no entries, and the end of the chain.
  uint8_t* directory = SectorAt(disk.image, DirectoryTrack, FirstDirectorySector);
  directory[LinkTrack] = EndOfChain;
  directory[LinkSector] = EndOfDirectory;
  return disk;
}

int D64FreeBlocks(const D64Disk& disk) {
  // The directory track's free sectors are left out because files are never placed there.
  int free = 0;
  for (int track = 1; track <= TrackCount; ++track)
    if (track != DirectoryTrack) free += BamEntry(std::span<const uint8_t>(disk.image), track)[0];
  return free;
}

// Returns an empty string on success, else the reason for refusal. The checks come before the
// first change to the image, so a refused file leaves the disk as it was.
std::string AddD64File(D64Disk& disk, std::string_view name, std::span<const uint8_t> bytes) {
  const std::string shown(name);
  const int blocks = D64BlocksFor(bytes.size());
  const int free = D64FreeBlocks(disk);
  if (blocks > free)
    return shown + " does not fit on the disk: it needs " + std::to_string(blocks) +
           (blocks == 1 ? " block" : " blocks") + ", the disk has " +
           (free == 0 ? std::string("none") : std::to_string(free)) + " free";
  if (disk.file_count >= MaxFiles)
    return shown + " does not fit on the disk: its directory holds " + std::to_string(MaxFiles) +
           " files";
  std::vector<int> directory = DirectorySectors(disk.image);
  for (const int sector : directory) {
    const uint8_t* at = SectorAt(disk.image, DirectoryTrack, sector);
    for (int slot = 0; slot < entry::PerSector; ++slot) {
      // Stored names are cut at NameLength, so the new one is compared cut as well: two names that
      // differ only after that count as the same.
      const uint8_t* found = at + entry::Size * static_cast<size_t>(slot);
      if (found[entry::FileType] != 0 && NameAt(found + entry::Name) == name.substr(0, NameLength))
        return shown + " is on the disk already";
    }
  }

  // A full directory sector is followed by a new one, the interleave on.
  const int slot = disk.file_count % entry::PerSector;
  // Entries are only ever appended, so file_count gives the next slot. With eight entries to a
  // sector, the ninth file (file_count 8) gets slot 0 and needs a new sector; the first file uses
  // the one NewD64Disk made.
  if (slot == 0 && disk.file_count > 0) {
    const int last = directory.back();
    const int next = FreeSectorFrom(disk.image, DirectoryTrack,
                                    (last + DirectoryInterleave) % SectorsOnTrack(DirectoryTrack));
    Take(disk.image, DirectoryTrack, next);
    uint8_t* last_at = SectorAt(disk.image, DirectoryTrack, last);
    last_at[LinkTrack] = DirectoryTrack;
    last_at[LinkSector] = static_cast<uint8_t>(next);
    uint8_t* next_at = SectorAt(disk.image, DirectoryTrack, next);
    next_at[LinkTrack] = EndOfChain;
    next_at[LinkSector] = EndOfDirectory;
    directory.push_back(next);
  }

  // The chain is chosen in full before data is written, because each sector stores the place of
  // the one after it. Each place is taken at once, or the next search could return it again.
  std::vector<Place> chain;
  Place place = FirstFileSector(disk.image);
  for (int block = 0; block < blocks; ++block) {
    if (block > 0) place = NextFileSector(disk.image, place);
    Take(disk.image, place.track, place.sector);
    chain.push_back(place);
  }
  for (size_t block = 0; block < chain.size(); ++block) {
    uint8_t* at = SectorAt(disk.image, chain[block].track, chain[block].sector);
    const size_t start = block * DataPerSector;
    // The inner minimum keeps the subtraction from going below zero; an empty file has count 0 in
    // its single block.
    const size_t count = std::min(DataPerSector, bytes.size() - std::min(bytes.size(), start));
    if (count > 0)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, at + Data);
    if (block + 1 < chain.size()) {
      at[LinkTrack] = static_cast<uint8_t>(chain[block + 1].track);
      at[LinkSector] = static_cast<uint8_t>(chain[block + 1].sector);
    } else {
      at[LinkTrack] = EndOfChain;
      // In the last sector the second link byte is the index of the last byte used. Data starts at
      // 2, so 10 bytes give 11, a full sector gives 255 and an empty file gives 1.
      at[LinkSector] = static_cast<uint8_t>(count + 1);
    }
  }

  uint8_t* record = SectorAt(disk.image, DirectoryTrack, directory.back()) +
                    entry::Size * static_cast<size_t>(slot);
  record[entry::FileType] = entry::ClosedPrg;
  record[entry::FirstTrack] = static_cast<uint8_t>(chain.front().track);
  record[entry::FirstSector] = static_cast<uint8_t>(chain.front().sector);
  // The name is stored as passed in, without going through D64Name; a caller that wants the
  // converted form passes that.
  PutName(record + entry::Name, name);
  // Low byte first: 300 blocks are stored as 44 and 1.
  record[entry::Blocks] = static_cast<uint8_t>(blocks & 0xFF);
  record[entry::Blocks + 1] = static_cast<uint8_t>(blocks >> 8);
  ++disk.file_count;
  return {};
}

// On an error the listing keeps what was read until then, so callers must look at error before
// taking the files as complete.
D64Listing ReadD64(std::span<const uint8_t> image) {
  D64Listing listing;
  if (image.size() != ImageSize) {
    listing.error = "a D64 image holds " + std::to_string(ImageSize) + " bytes, this one " +
                    std::to_string(image.size());
    return listing;
  }
  const uint8_t* bam_sector = SectorAt(image, DirectoryTrack, BamSector);
  listing.disk_name = NameAt(bam_sector + bam::DiskName);
  listing.disk_id.assign(reinterpret_cast<const char*>(bam_sector + bam::DiskId), 2);
  for (int track = 1; track <= TrackCount; ++track)
    if (track != DirectoryTrack) listing.free_blocks += BamEntry(image, track)[0];

  // No chain is longer than the disk: one that is runs in a loop.
  const auto chain_too_long = [](int length) { return length > SectorCount; };
  // The directory is followed from the BAM's link and may lie on any track, unlike in
  // DirectorySectors.
  int track = bam_sector[bam::DirectoryLink];
  int sector = bam_sector[bam::DirectoryLink + 1];
  for (int directory_length = 1; track != EndOfChain; ++directory_length) {
    // Checked before SectorAt, which would otherwise compute an address from unchecked link bytes.
    if (!OnDisk(track, sector) || chain_too_long(directory_length)) {
      listing.error = "the directory's chain leaves the disk";
      return listing;
    }
    const uint8_t* at = SectorAt(image, track, sector);
    for (int slot = 0; slot < entry::PerSector; ++slot) {
      const uint8_t* record = at + entry::Size * static_cast<size_t>(slot);
      // An unused slot is skipped and does not end the directory, so entries after it are still
      // read.
      if (record[entry::FileType] == 0) continue;
      D64File file;
      file.name = NameAt(record + entry::Name);
      file.type = record[entry::FileType];
      // This is the count the entry records; it is not compared with the length of the chain read
      // below.
      file.blocks = record[entry::Blocks] | record[entry::Blocks + 1] << 8;
      int file_track = record[entry::FirstTrack];
      int file_sector = record[entry::FirstSector];
      for (int length = 1;; ++length) {
        if (!OnDisk(file_track, file_sector) || chain_too_long(length)) {
          listing.error = "the chain of " + file.name + " leaves the disk";
          return listing;
        }
        const uint8_t* data = SectorAt(image, file_track, file_sector);
        if (data[LinkTrack] == EndOfChain) {
          // The inverse of what AddD64File stores: 11 yields the 10 bytes at 2 to 11. Values 0 and
          // 1 both yield none, and raising 0 to 1 keeps the range's end from falling before its
          // start.
          const size_t last = std::max<size_t>(data[LinkSector], 1);
          file.bytes.insert(file.bytes.end(), data + Data, data + last + 1);
          break;
        }
        file.bytes.insert(file.bytes.end(), data + Data, data + SectorSize);
        file_track = data[LinkTrack];
        file_sector = data[LinkSector];
      }
      listing.files.push_back(std::move(file));
    }
    track = at[LinkTrack];
    sector = at[LinkSector];
  }
  return listing;
}

}  // namespace mirvolt
