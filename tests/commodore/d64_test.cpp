// The D64 writer against the disk format as the drive and other tools read
// it: images read back by cbmconvert (which extracts the files) and cc1541
// (which lists the directory and the free blocks), the sector layout with
// its offsets written out here on purpose, and full disks refused.
#include "commodore/d64.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// Bytes that differ from sector to sector and within each, so that a
// sector out of order or a byte lost at a sector's edge shows.
std::vector<uint8_t> Pattern(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + i / 254 * 31 + static_cast<size_t>(seed) * 53);
  return bytes;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool Installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ListedByCc1541 {
  std::map<std::string, int> blocks;  // by file name
  int free_blocks = -1;
};

// cc1541's directory listing of a copy of the image (it writes the image it
// is given back).
ListedByCc1541 ListWithCc1541(const fs::path& folder, const std::vector<uint8_t>& image) {
  const fs::path copy = folder / "listed.d64";
  WriteFile(copy, image);
  std::istringstream lines(Output("cc1541 -v '" + copy.string() + "' 2>&1"));
  ListedByCc1541 listed;
  const std::regex file_line(R"re(^(\d+)\s+"([^"]*)"\s+prg)re");
  const std::regex free_line(R"(^(\d+) blocks free\.)");
  std::string line;
  // The listing comes twice, before and after the allocation map: the first
  // is taken.
  while (std::getline(lines, line) && listed.free_blocks < 0) {
    std::smatch match;
    if (std::regex_search(line, match, file_line)) listed.blocks[match[2]] = std::stoi(match[1]);
    if (std::regex_search(line, match, free_line)) listed.free_blocks = std::stoi(match[1]);
  }
  return listed;
}

// The files cbmconvert extracts from the image, by name.
std::map<std::string, std::vector<uint8_t>> ExtractWithCbmconvert(const fs::path& folder,
                                                                   const std::vector<uint8_t>& image) {
  const fs::path out = folder / "extracted";
  fs::create_directories(out);
  WriteFile(folder / "extract.d64", image);
  const std::string command =
      "cd '" + out.string() + "' && cbmconvert -v0 -N -d ../extract.d64 > /dev/null 2>&1";
  std::map<std::string, std::vector<uint8_t>> files;
  if (std::system(command.c_str()) != 0) return files;
  for (const auto& entry : fs::directory_iterator(out)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".prg")) name.resize(name.size() - 4);
    files[name] = test_support::ReadBytes(entry.path());
  }
  return files;
}

class D64Test : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::MakeTempFolder("mirvolt-d64-test"); }
  void TearDown() override { test_support::RemoveTempFolder(folder_); }
  fs::path folder_;
};

struct Written {
  std::string name;
  size_t size;
};
// Sizes at the edges of a sector's 254 data bytes, and the sizes of a Koala
// and an FLI viewer, which cross tracks.
const Written Files[] = {
    {"ONE", 1},           {"FULL SECTOR", 254}, {"ONE OVER", 255},
    {"TWO SECTORS", 508}, {"KOALA VIEWER", 10400}, {"FLI VIEWER", 18800}, {"LAST", 253},
};

TEST_F(D64Test, FilesReadBackByteForByteWithTheirBlockCountsByOtherTools) {
  D64Disk disk = NewD64Disk("pictures", "mv");
  int used = 0;
  for (size_t i = 0; i < std::size(Files); ++i) {
    ASSERT_EQ(AddD64File(disk, Files[i].name, Pattern(Files[i].size, static_cast<int>(i))), "")
        << Files[i].name;
    used += D64BlocksFor(Files[i].size);
  }
  EXPECT_EQ(D64FreeBlocks(disk), 664 - used);

  const D64Listing own = ReadD64(disk.image);
  ASSERT_TRUE(own.ok()) << own.error;
  EXPECT_EQ(own.disk_name, "PICTURES");
  EXPECT_EQ(own.disk_id, "MV");
  EXPECT_EQ(own.free_blocks, 664 - used);
  ASSERT_EQ(own.files.size(), std::size(Files));
  for (size_t i = 0; i < std::size(Files); ++i) {
    EXPECT_EQ(own.files[i].name, Files[i].name);
    EXPECT_EQ(own.files[i].type, 0x82) << Files[i].name;
    EXPECT_EQ(own.files[i].blocks, D64BlocksFor(Files[i].size)) << Files[i].name;
    EXPECT_EQ(own.files[i].bytes, Pattern(Files[i].size, static_cast<int>(i))) << Files[i].name;
  }

  if (!Installed("cc1541") || !Installed("cbmconvert"))
    GTEST_SKIP() << "cc1541 or cbmconvert is not installed (scripts/install-deps.sh installs them)";
  ListedByCc1541 listed = ListWithCc1541(folder_, disk.image);
  EXPECT_EQ(listed.free_blocks, 664 - used);
  const auto extracted = ExtractWithCbmconvert(folder_, disk.image);
  for (size_t i = 0; i < std::size(Files); ++i) {
    // Both show the capitals of the machine's character set as small
    // letters.
    const std::string name = Lower(Files[i].name);
    EXPECT_EQ(listed.blocks[name], D64BlocksFor(Files[i].size)) << name;
    ASSERT_TRUE(extracted.contains(name)) << name;
    EXPECT_EQ(extracted.at(name), Pattern(Files[i].size, static_cast<int>(i))) << name;
  }
}

TEST_F(D64Test, SectorsLieWhereTheDriveLooksForThem) {
  D64Disk disk = NewD64Disk("a very long disk name", "ab");
  ASSERT_EQ(disk.image.size(), 174848u);
  ASSERT_EQ(AddD64File(disk, "FIRST", Pattern(600, 1)), "");
  const std::vector<uint8_t>& image = disk.image;
  // Track 18 starts after 17 tracks of 21 sectors.
  const size_t bam = 17 * 21 * 256;
  EXPECT_EQ(image[bam + 0], 18);
  EXPECT_EQ(image[bam + 1], 1);
  EXPECT_EQ(image[bam + 2], 'A');
  EXPECT_EQ(std::string(image.begin() + bam + 0x90, image.begin() + bam + 0xA0),
            "A VERY LONG DISK");
  EXPECT_EQ(image[bam + 0xA2], 'A');
  EXPECT_EQ(image[bam + 0xA3], 'B');
  EXPECT_EQ(image[bam + 0xA5], '2');
  EXPECT_EQ(image[bam + 0xA6], 'A');
  EXPECT_EQ(image[bam + 0xA4], 0xA0);
  // Track 18: sectors 0 and 1 taken; track 17: the file's three sectors.
  EXPECT_EQ(image[bam + 4 + 17 * 4], 17);
  EXPECT_EQ(image[bam + 4 + 17 * 4 + 1], 0b11111100);
  EXPECT_EQ(image[bam + 4 + 16 * 4], 18);

  // The directory's first entry points at the file's first sector, 17/0,
  // whose chain goes on 10 sectors later each time.
  const size_t directory = bam + 256;
  EXPECT_EQ(image[directory + 0], 0);
  EXPECT_EQ(image[directory + 1], 0xFF);
  EXPECT_EQ(image[directory + 2], 0x82);
  EXPECT_EQ(image[directory + 3], 17);
  EXPECT_EQ(image[directory + 4], 0);
  EXPECT_EQ(std::string(image.begin() + directory + 5, image.begin() + directory + 10), "FIRST");
  EXPECT_EQ(image[directory + 10], 0xA0);
  EXPECT_EQ(image[directory + 30], 3);
  EXPECT_EQ(image[directory + 31], 0);
  const size_t track17 = 16 * 21 * 256;
  EXPECT_EQ(image[track17 + 0], 17);
  EXPECT_EQ(image[track17 + 1], 10);
  EXPECT_EQ(image[track17 + 10 * 256 + 0], 17);
  EXPECT_EQ(image[track17 + 10 * 256 + 1], 20);
  // The last sector holds 600 - 2 * 254 = 92 bytes, up to offset 93.
  EXPECT_EQ(image[track17 + 20 * 256 + 0], 0);
  EXPECT_EQ(image[track17 + 20 * 256 + 1], 93);
}

TEST_F(D64Test, AFileThatDoesNotFitIsRefusedByNameAndTheDiskStaysAsItWas) {
  struct Case {
    const char* what;
    std::vector<size_t> before;  // files written first
    size_t refused_size;
    const char* reason;
  };
  const Case cases[] = {
      {"one byte more than an empty disk holds", {}, 664 * 254 + 1, "it needs 665 blocks, the disk has 664 free"},
      {"a full disk, one byte more", {664 * 254}, 1, "it needs 1 block, the disk has none free"},
      {"too few blocks left", {600 * 254}, 65 * 254, "it needs 65 blocks, the disk has 64 free"},
  };
  for (const Case& c : cases) {
    D64Disk disk = NewD64Disk("full", "mv");
    for (const size_t size : c.before) ASSERT_EQ(AddD64File(disk, "BEFORE", Pattern(size, 2)), "");
    const std::vector<uint8_t> image = disk.image;
    const std::string reason = AddD64File(disk, "REFUSED", Pattern(c.refused_size, 3));
    EXPECT_EQ(reason, std::string("REFUSED does not fit on the disk: ") + c.reason) << c.what;
    EXPECT_EQ(disk.image, image) << c.what;
  }

  // Exactly the disk's 664 blocks fit, and read back whole.
  D64Disk disk = NewD64Disk("full", "mv");
  ASSERT_EQ(AddD64File(disk, "ALL", Pattern(664 * 254, 4)), "");
  EXPECT_EQ(D64FreeBlocks(disk), 0);
  const D64Listing listing = ReadD64(disk.image);
  ASSERT_TRUE(listing.ok()) << listing.error;
  ASSERT_EQ(listing.files.size(), 1u);
  EXPECT_EQ(listing.files[0].bytes, Pattern(664 * 254, 4));
  EXPECT_EQ(AddD64File(disk, "ALL", Pattern(0, 0)),
            "ALL does not fit on the disk: it needs 1 block, the disk has none free");

  // Two files of one name could not both be loaded by it.
  D64Disk named = NewD64Disk("names", "mv");
  ASSERT_EQ(AddD64File(named, "SUNSET", Pattern(10, 1)), "");
  EXPECT_EQ(AddD64File(named, "SUNSET", Pattern(10, 2)), "SUNSET is on the disk already");
}

TEST_F(D64Test, TheDirectoryHolds144FilesInItsEighteenSectors) {
  D64Disk disk = NewD64Disk("many", "mv");
  for (int i = 0; i < 144; ++i)
    ASSERT_EQ(AddD64File(disk, "F" + std::to_string(i), Pattern(10, i)), "") << i;
  EXPECT_EQ(AddD64File(disk, "ONE MORE", Pattern(10, 0)),
            "ONE MORE does not fit on the disk: its directory holds 144 files");

  // The directory sectors follow one another three apart, as the drive
  // writes them.
  const size_t track18 = 17 * 21 * 256;
  std::vector<int> order;
  for (int sector = 1; sector != 0xFF && order.size() < 20;) {
    order.push_back(sector);
    const size_t at = track18 + static_cast<size_t>(sector) * 256;
    sector = disk.image[at] == 18 ? disk.image[at + 1] : 0xFF;
  }
  EXPECT_EQ(order, (std::vector<int>{1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18}));

  const D64Listing listing = ReadD64(disk.image);
  ASSERT_TRUE(listing.ok()) << listing.error;
  ASSERT_EQ(listing.files.size(), 144u);
  EXPECT_EQ(listing.files[143].name, "F143");
  EXPECT_EQ(listing.free_blocks, 664 - 144);
  if (!Installed("cc1541")) GTEST_SKIP() << "cc1541 is not installed";
  const ListedByCc1541 listed = ListWithCc1541(folder_, disk.image);
  EXPECT_EQ(listed.blocks.size(), 144u);
  EXPECT_EQ(listed.free_blocks, 664 - 144);
}

TEST(D64NameTest, NamesAreCapitalsAndSignsALoadCommandCanCarry) {
  const std::pair<const char*, const char*> cases[] = {
      {"sunset", "SUNSET"},
      {"My Pic 2", "MY PIC 2"},
      {"a,b:c\"d*e", "A-B-C-D-E"},
      {"a_much_longer_name_than_sixteen", "A-MUCH-LONGER-NA"},
      {"x+y.z", "X-Y.Z"},
  };
  for (const auto& [given, kept] : cases) EXPECT_EQ(D64Name(given), kept) << given;
}

TEST(D64ReadTest, AnImageOfAnotherSizeOrWithALoopingChainIsRefused) {
  D64Disk disk = NewD64Disk("loop", "mv");
  ASSERT_EQ(AddD64File(disk, "FILE", Pattern(1000, 1)), "");
  EXPECT_FALSE(ReadD64(std::span(disk.image).first(disk.image.size() - 1)).ok());
  EXPECT_FALSE(ReadD64({}).ok());

  // The file's second sector, 17/10, made to link back to its first.
  std::vector<uint8_t> looping = disk.image;
  const size_t second = (16 * 21 + 10) * 256;
  looping[second] = 17;
  looping[second + 1] = 0;
  EXPECT_EQ(ReadD64(looping).error, "the chain of FILE leaves the disk");

  std::vector<uint8_t> off_disk = disk.image;
  off_disk[second] = 36;
  EXPECT_EQ(ReadD64(off_disk).error, "the chain of FILE leaves the disk");
}

}  // namespace
}  // namespace mirvolt
