#include "picture/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace mirvolt {

namespace {

constexpr png_alloc_size_t ChunkLimit = 8 * 1024 * 1024;  // text, profiles and the like

// Everything a decoding needs, kept outside the function that calls setjmp,
// so that a long jump out of libpng leaves nothing half destroyed.
struct PngJob {
  PictureInput* input = nullptr;
  PictureBuilder* builder = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  std::vector<uint8_t> row;
  std::vector<uint8_t> rgb;
  SourceShape shape;
};

void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::strncpy(job->message, message, sizeof job->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  size_t done = 0;
  while (done < length) {
    const int64_t got = job->input->Read(std::span<uint8_t>(data + done, length - done));
    if (got < 0) png_error(png, std::strerror(job->input->error));
    if (got == 0) png_error(png, "the file ends early");
    done += static_cast<size_t>(got);
  }
}

// Composites a colour over black by its alpha.
uint8_t OverBlack(uint8_t value, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + 127) / 255);
}

// Runs libpng; false after libpng gave up, with job.message set.
bool Decode(PngJob& job, std::string& refusal) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_chunk_malloc_max(job.png, ChunkLimit);
  png_set_read_fn(job.png, &job, OnRead);
  png_read_info(job.png, job.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &width, &height, &depth, &colour_type, &interlace, nullptr,
               nullptr);
  if (const BmpResult size = CheckPictureSize("PNG", width, height); !size.ok()) {
    refusal = size.error;
    return true;
  }
  const bool paletted = colour_type == PNG_COLOR_TYPE_PALETTE;
  bool opaque = false;
  job.shape.width = width;
  job.shape.height = height;
  job.shape.paletted = paletted;
  if (paletted) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(job.png, job.info, &colours, &count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
      png_get_tRNS(job.png, job.info, &alpha, &alpha_count, nullptr);
    for (int i = 0; i < count; ++i) {
      const uint8_t a = i < alpha_count ? alpha[i] : 255;
      job.shape.palette.push_back(Rgb8{OverBlack(colours[i].red, a), OverBlack(colours[i].green, a),
                                       OverBlack(colours[i].blue, a)});
    }
    png_set_packing(job.png);  // one byte per index
  } else {
    png_set_expand(job.png);    // grey below 8 bits, transparency as alpha
    png_set_scale_16(job.png);  // 16-bit channels to 8
    png_set_gray_to_rgb(job.png);
    // A picture with no transparency at all comes as red, green and blue
    // as they are, which is what compositing an opaque alpha would give.
    opaque = (colour_type & PNG_COLOR_MASK_ALPHA) == 0 &&
             !png_get_valid(job.png, job.info, PNG_INFO_tRNS);
    if (!opaque) png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = interlace == PNG_INTERLACE_NONE ? 1 : PNG_INTERLACE_ADAM7_PASSES;
  png_read_update_info(job.png, job.info);
  if (const BmpResult started = job.builder->Start("PNG", job.shape); !started.ok()) {
    refusal = started.error;
    return true;
  }
  job.row.assign(png_get_rowbytes(job.png, job.info), 0);
  job.rgb.assign(3 * static_cast<size_t>(width), 0);

  // Without libpng's interlace handling each pass comes as a small picture
  // of its own; its pixels are put where they belong, a row at a time.
  for (int pass = 0; pass < passes; ++pass) {
    const bool whole = passes == 1;
    const png_uint_32 columns = whole ? width : PNG_PASS_COLS(width, pass);
    const png_uint_32 rows = whole ? height : PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue;
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(job.png, job.row.data(), nullptr);
      const int64_t y = whole ? r : PNG_ROW_FROM_PASS_ROW(r, pass);
      const int64_t first_x = whole ? 0 : PNG_COL_FROM_PASS_COL(0, pass);
      const int64_t step = whole ? 1 : int64_t{1} << PNG_PASS_COL_SHIFT(pass);
      std::span<const uint8_t> pixels(job.row.data(), columns);
      if (opaque) {
        pixels = std::span<const uint8_t>(job.row.data(), 3 * static_cast<size_t>(columns));
      } else if (!paletted) {
        for (png_uint_32 i = 0; i < columns; ++i) {
          const uint8_t* p = job.row.data() + 4 * i;
          job.rgb[3 * i] = OverBlack(p[0], p[3]);
          job.rgb[3 * i + 1] = OverBlack(p[1], p[3]);
          job.rgb[3 * i + 2] = OverBlack(p[2], p[3]);
        }
        pixels = std::span<const uint8_t>(job.rgb.data(), 3 * static_cast<size_t>(columns));
      }
      job.builder->Pixels(y, pixels, first_x, step);
    }
  }
  return true;
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> start) {
  return start.size() >= 8 && png_sig_cmp(start.data(), 0, 8) == 0;
}

BmpResult ReadPng(PictureInput& input, PictureBuilder& builder) {
  PngJob job;
  job.input = &input;
  job.builder = &builder;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (job.png == nullptr) return BmpResult{"PNG: out of memory", 0};
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) {
    png_destroy_read_struct(&job.png, nullptr, nullptr);
    return BmpResult{"PNG: out of memory", 0};
  }
  std::string refusal;
  const bool finished = Decode(job, refusal);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  if (!finished) return BmpResult{std::string("PNG: ") + job.message, input.error};
  if (!refusal.empty()) return BmpResult{refusal, 0};
  return {};
}

}  // namespace mirvolt
