// How long a photograph takes: a 4000 x 3000 JPEG read from its file,
// fitted to the panel, matched to the Commodore colours and drawn, as one
// load does, and then converted to a Koala (multicolour) picture with its
// scratch files, plainly and with each way of dithering; and the same
// picture unfitted, decoded whole for the rows the panel keeps.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/colour_match.h"
#include "convert/dither.h"
#include "convert/multicolour.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "picture/picture_file.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"

namespace {

// A photograph-like picture: smooth gradients with a fine texture, as the
// picture benchmark of BMPs uses, compressed at quality 90.
std::vector<uint8_t> MakeJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(3 * static_cast<size_t>(width));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(x * 255 / (width - 1));
      row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(y * 255 / (height - 1));
      row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>((x * y) % 256);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

std::string WritePhoto(const std::string& base) {
  const std::string name = (std::filesystem::temp_directory_path() /
                            ("mirvolt_bench_" + std::to_string(::getpid()) + "_" + base + ".jpg"))
                               .string();
  const std::vector<uint8_t> bytes = MakeJpeg(4000, 3000);
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return name;
}

constexpr bool Fitted = true;
constexpr bool Unfitted = false;
constexpr bool ToKoala = true;
constexpr bool NoConversion = false;

void LoadPhoto(benchmark::State& state, bool fit, bool convert,
               mirvolt::DitherMethod dither = mirvolt::DitherMethod::None) {
  if (convert) mirvolt::CreateScratchFolder();
  mirvolt::ConversionSettings.dither = dither;
  mirvolt::InitGraph(mirvolt::DisplayMode::Colour16);
  mirvolt::SetCommodorePalette();
  mirvolt::ReadDisplayPalette();
  mirvolt::App.ConversionMode = mirvolt::ModeColour;
  mirvolt::App.FitPicture = fit ? 1 : 0;
  // Two files in turn, so that every load decodes its file: only a second
  // opening of the picture just loaded takes the decoding kept from it.
  const std::string paths[2] = {WritePhoto("photo1"), WritePhoto("photo2")};
  size_t turn = 0;
  for (auto _ : state) {
    const std::string& path = paths[turn++ % 2];
    if (!mirvolt::OpenPictureFile(path, mirvolt::CurrentFitRequest()).ok())
      state.SkipWithError("picture not opened");
    mirvolt::BuildColourMap();
    if (!mirvolt::DrawOriginalPanel().ok()) state.SkipWithError("picture not drawn");
    // The converter opens the picture again only to dither it.
    mirvolt::App.PictureName = path.substr(0, path.size() - 4);
    mirvolt::App.PictureFileName = path;
    if (convert && !mirvolt::ConvertMulticolour().ok()) state.SkipWithError("not converted");
    benchmark::DoNotOptimize(mirvolt::GetPixel(170, 143 + 216));
  }
  mirvolt::ResetConversionOptions();
  if (convert) mirvolt::RemoveScratchFolder();
  mirvolt::PictureOrigin = {};
  mirvolt::App.FitPicture = 0;
  for (const std::string& path : paths) std::filesystem::remove(path);
}

void BM_Jpeg4000x3000FittedAndDrawn(benchmark::State& state) {
  LoadPhoto(state, Fitted, NoConversion);
}
BENCHMARK(BM_Jpeg4000x3000FittedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_Jpeg4000x3000FittedAndConvertedToKoala(benchmark::State& state) {
  LoadPhoto(state, Fitted, ToKoala);
}
BENCHMARK(BM_Jpeg4000x3000FittedAndConvertedToKoala)->Unit(benchmark::kMillisecond);

void BM_Jpeg4000x3000FittedAndConvertedToKoalaOrdered(benchmark::State& state) {
  LoadPhoto(state, Fitted, ToKoala, mirvolt::DitherMethod::Ordered);
}
BENCHMARK(BM_Jpeg4000x3000FittedAndConvertedToKoalaOrdered)->Unit(benchmark::kMillisecond);

void BM_Jpeg4000x3000FittedAndConvertedToKoalaError(benchmark::State& state) {
  LoadPhoto(state, Fitted, ToKoala, mirvolt::DitherMethod::Error);
}
BENCHMARK(BM_Jpeg4000x3000FittedAndConvertedToKoalaError)->Unit(benchmark::kMillisecond);

void BM_Jpeg4000x3000UnfittedAndDrawn(benchmark::State& state) {
  LoadPhoto(state, Unfitted, NoConversion);
}
BENCHMARK(BM_Jpeg4000x3000UnfittedAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
