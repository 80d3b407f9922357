// Build step for the stored pictures.
//
//   make_picture_records records LOGO.txt KV.txt OUT_FOLDER
//     turns the two pictures' text art into their records and writes them
//     as OUT_FOLDER/LOGO.map and OUT_FOLDER/KV.map, the fallback files;
//   make_picture_records append PROGRAM LOGO.map KV.map
//     appends both records to the end of a linked program file, unless it
//     already ends with them.
//
// Either refuses with a line on standard error, and the build stops, when a
// picture or a record does not have the size the program reads it at.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_record.h"

namespace {

using mirvolt::StoredPictureCount;

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  bytes = text.str();
  return true;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, bool append) {
  std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

int MakeRecords(char** paths, const std::filesystem::path& out_folder) {
  for (int picture = 1; picture <= StoredPictureCount; ++picture) {
    const std::string source = paths[picture - 1];
    std::string text;
    if (!ReadWhole(source, text)) {
      std::cerr << "make_picture_records: cannot read " << source << '\n';
      return 1;
    }
    const auto art =
        mirvolt::ParsePictureArt(text, mirvolt::StoredPictureWidth,
                                 mirvolt::StoredPictureHeights[static_cast<size_t>(picture)]);
    if (!art.ok()) {
      std::cerr << source << ": " << art.error << '\n';
      return 1;
    }
    const std::string name(mirvolt::StoredPictureNames[static_cast<size_t>(picture)]);
    const auto record = mirvolt::BuildPictureRecord(art.picture, name);
    if (record.size() != mirvolt::RecordSize(picture)) {
      std::cerr << "make_picture_records: the record of " << source << " is " << record.size()
                << " bytes, not " << mirvolt::RecordSize(picture) << '\n';
      return 1;
    }
    const auto out = out_folder / (name + std::string(mirvolt::FallbackExtension));
    if (!WriteWhole(out.string(), record, false)) {
      std::cerr << "make_picture_records: cannot write " << out.string() << '\n';
      return 1;
    }
  }
  return 0;
}

int AppendRecords(const std::string& program, char** record_paths) {
  std::string records;
  for (int picture = 1; picture <= StoredPictureCount; ++picture) {
    std::string record;
    if (!ReadWhole(record_paths[picture - 1], record)) {
      std::cerr << "make_picture_records: cannot read " << record_paths[picture - 1] << '\n';
      return 1;
    }
    if (record.size() != mirvolt::RecordSize(picture)) {
      std::cerr << "make_picture_records: " << record_paths[picture - 1] << " is " << record.size()
                << " bytes, not " << mirvolt::RecordSize(picture) << '\n';
      return 1;
    }
    records += record;
  }
  // The program reads each record at a fixed distance from the end.
  if (records.size() != mirvolt::StoredPictureDistances[1]) {
    std::cerr << "make_picture_records: the records take " << records.size()
              << " bytes, the program looks for them " << mirvolt::StoredPictureDistances[1]
              << " bytes before the end\n";
    return 1;
  }
  std::string linked;
  if (!ReadWhole(program, linked)) {
    std::cerr << "make_picture_records: cannot read " << program << '\n';
    return 1;
  }
  if (linked.size() >= records.size() && linked.ends_with(records)) return 0;
  if (!WriteWhole(program, std::vector<uint8_t>(records.begin(), records.end()), true)) {
    std::cerr << "make_picture_records: cannot append to " << program << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "records" && argc == 5) return MakeRecords(argv + 2, argv[4]);
  if (verb == "append" && argc == 5) return AppendRecords(argv[2], argv + 3);
  std::cerr << "usage: make_picture_records records LOGO.txt KV.txt OUT_FOLDER\n"
               "       make_picture_records append PROGRAM LOGO.map KV.map\n";
  return 64;
}
