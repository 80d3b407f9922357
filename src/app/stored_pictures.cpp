#include "app/stored_pictures.h"

#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "app/picture_record.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "ui/window.h"

namespace mirvolt {

std::string StoredPictureProgramFile = RunningProgramFile;

namespace {

namespace fs = std::filesystem;

// Reads `size` bytes from `offset` of an open file; fewer when the file
// ends first or cannot be read.
std::vector<uint8_t> ReadAt(File& file, int64_t offset, size_t size) {
  std::vector<uint8_t> bytes(size);
  if (file.Seek(offset) != 0) return {};
  const int64_t got = file.Read(bytes);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

// The record of `picture` when `bytes` hold all of it at the right size.
std::vector<uint8_t> ImageOf(const std::vector<uint8_t>& record, uint8_t picture) {
  const int height = StoredPictureHeights[picture];
  if (!RecordHoldsPicture(record, StoredPictureWidth, height)) return {};
  const auto block = RecordImageBlock(record);
  return {block.begin(), block.end()};
}

// From the end of the program file: the record must carry its marker, or
// the bytes there are only the end of an executable without pictures.
std::vector<uint8_t> FromProgramFile(uint8_t picture) {
  File file;
  if (file.Open(StoredPictureProgramFile, File::Access::Read) != 0) return {};
  const int64_t size = file.Size();
  const int64_t distance = StoredPictureDistances[picture];
  if (size < distance) return {};
  const auto record = ReadAt(file, size - distance, RecordSize(picture));
  if (!RecordHasMarker(record)) return {};
  return ImageOf(record, picture);
}

// From a fallback file, which holds the record from its first byte; its
// marker is not needed.
std::vector<uint8_t> FromFallbackFile(const fs::path& folder, uint8_t picture) {
  std::string name(StoredPictureNames[picture]);
  name += FallbackExtension;
  File file;
  if (file.Open(ResolvePath((folder / name).string()), File::Access::Read) != 0) return {};
  return ImageOf(ReadAt(file, 0, RecordSize(picture)), picture);
}

// The folder of the program file: for the running executable, the folder
// its link points into.
fs::path ProgramFolder() {
  std::error_code error;
  fs::path program = StoredPictureProgramFile;
  if (fs::is_symlink(program, error)) {
    const fs::path target = fs::read_symlink(program, error);
    if (!error) program = target;
  }
  return program.parent_path();
}

}  // namespace

std::vector<uint8_t> LoadStoredPicture(uint8_t picture) {
  if (picture < 1 || picture > StoredPictureCount) return {};
  if (auto image = FromProgramFile(picture); !image.empty()) return image;
  const fs::path folder = ProgramFolder();
  if (!folder.empty()) {
    if (auto image = FromFallbackFile(folder, picture); !image.empty()) return image;
  }
  return FromFallbackFile(".", picture);
}

void ShowStoredPicture(int x, int y, int frame_colour, uint8_t picture) {
  DrawFrame(x, y, x + StoredFrameWidth, y + StoredFrameHeight, FrameSunken, frame_colour);
  const std::vector<uint8_t> image = LoadStoredPicture(picture);
  if (!image.empty()) PutImage(x + 2, y + 2, image, CopyPut);
}

}  // namespace mirvolt
