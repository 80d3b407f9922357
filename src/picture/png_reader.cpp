#include "picture/png_reader.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // pHYs states the pixel shape also when its unit is unknown.
  png_uint_32 density_x = 0, density_y = 0;
  if (png_get_pHYs(job.png, job.info, &density_x, &density_y, nullptr) != 0) {
    job.shape.density_x = density_x;
    job.shape.density_y = density_y;
  }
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

// ---- The common kind without libpng -----------------------------------
// A PNG of 8-bit red, green and blue, not interlaced, without transparency,
// is what most photographs are saved as. It is decoded here in one go, the
// compressed data inflated by libdeflate, which takes half the instructions
// zlib takes. Anything else, and any file that is not exactly as it should
// be (a wrong checksum, a chunk not known, data too short or too long), is
// left to libpng, so that every other picture and every refusal stays
// libpng's own.

// Files and pictures up to these sizes are decoded whole in memory.
constexpr size_t WholeFileLimit = 16 * 1024 * 1024;
constexpr size_t WholePictureLimit = 4 * 1024 * 1024;

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The Paeth filter undone: each byte plus whichever of its left, upper and
// upper-left neighbours lies nearest to left + upper - upper-left, the
// first of them in that order on a tie.
#if defined(__SSE2__)
// A pixel at a time, its three channels side by side in 16-bit lanes;
// whichever neighbour wins is chosen by masks rather than branches. Each
// pixel depends on the one before, so two rows are undone side by side
// where they can be, the lower a pixel behind, taking its upper neighbours
// straight from the upper row's results.
struct PaethRow {
  uint8_t* row;
  __m128i left = _mm_setzero_si128();
  __m128i upper_left = _mm_setzero_si128();

  // The pixel at byte `i` of `bytes`, widened; read as 4 bytes where the
  // row goes on after it (the fourth lane is never stored), so that the
  // read is one load straight into a register.
  static __m128i Load(const uint8_t* bytes, size_t i, size_t stride) {
    uint32_t value = 0;
    if (i + 4 <= stride) {
      std::memcpy(&value, bytes + i, 4);
    } else {
      value = bytes[i] | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16;
    }
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(value)), _mm_setzero_si128());
  }
  static __m128i Magnitude(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
  }
  static __m128i Choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  }
  // Undoes the pixel at byte `i` given its upper neighbour; its value.
  __m128i Step(size_t i, size_t stride, __m128i upper) {
    const __m128i to_left = _mm_sub_epi16(upper, upper_left);  // the predictor's distance from left
    const __m128i to_upper = _mm_sub_epi16(left, upper_left);
    const __m128i pa = Magnitude(to_left);
    const __m128i pb = Magnitude(to_upper);
    const __m128i pc = Magnitude(_mm_add_epi16(to_left, to_upper));
    const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i predicted = Choose(_mm_cmpeq_epi16(least, pa), left,
                                     Choose(_mm_cmpeq_epi16(least, pb), upper, upper_left));
    const __m128i value =
        _mm_and_si128(_mm_add_epi16(Load(row, i, stride), predicted), _mm_set1_epi16(0xFF));
    const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
    row[i] = static_cast<uint8_t>(bytes);
    row[i + 1] = static_cast<uint8_t>(bytes >> 8);
    row[i + 2] = static_cast<uint8_t>(bytes >> 16);
    left = value;
    upper_left = upper;
    return value;
  }
};

void UnfilterPaeth(uint8_t* row, const uint8_t* above, size_t stride) {
  PaethRow paeth{row};
  for (size_t i = 0; i + 3 <= stride; i += 3)
    paeth.Step(i, stride, PaethRow::Load(above, i, stride));
}

// Two Paeth rows one after the other, `lower` right under `upper`.
void UnfilterPaethPair(uint8_t* upper, const uint8_t* above, uint8_t* lower, size_t stride) {
  PaethRow first{upper}, second{lower};
  __m128i previous = _mm_setzero_si128();
  for (size_t i = 0; i + 3 <= stride; i += 3) {
    const __m128i value = first.Step(i, stride, PaethRow::Load(above, i, stride));
    if (i > 0) second.Step(i - 3, stride, previous);
    previous = value;
  }
  if (stride >= 3) second.Step(stride - 3, stride, previous);
}
#else
void UnfilterPaeth(uint8_t* row, const uint8_t* above, size_t stride) {
  constexpr size_t Bpp = 3;
  for (size_t i = 0; i < stride; ++i) {
    const int a = i >= Bpp ? row[i - Bpp] : 0;
    const int b = above[i];
    const int c = i >= Bpp ? above[i - Bpp] : 0;
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    row[i] = static_cast<uint8_t>(row[i] + predicted);
  }
}

void UnfilterPaethPair(uint8_t* upper, const uint8_t* above, uint8_t* lower, size_t stride) {
  UnfilterPaeth(upper, above, stride);
  UnfilterPaeth(lower, upper, stride);
}
#endif

// Undoes the filter of one row of `stride` bytes, 3 bytes a pixel, against
// the row above (all zero for the first).
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* above, size_t stride) {
  constexpr size_t Bpp = 3;
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = Bpp; i < stride; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < stride; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
      return true;
    case 3:
      for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i] / 2);
      for (size_t i = Bpp; i < stride; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (row[i - Bpp] + above[i]) / 2);
      return true;
    case 4:
      UnfilterPaeth(row, above, stride);
      return true;
    default:
      return false;
  }
}

// Decodes `file` into `builder` when it is of the common kind and whole;
// false, with the builder not started, for anything to leave to libpng.
bool DecodeCommonPng(std::span<const uint8_t> file, PictureBuilder& builder, BmpResult& result) {
  if (file.size() < 8 + 25 || !LooksLikePng(file)) return false;
  size_t at = 8;
  uint32_t width = 0, height = 0;
  // The compressed data: the one IDAT chunk's own bytes where there is only
  // one, else the chunks' joined.
  std::span<const uint8_t> compressed;
  std::vector<uint8_t> joined;
  size_t data_chunks = 0;
  bool header = false, ended = false;
  while (!ended) {
    if (file.size() - at < 12) return false;
    const uint32_t length = BigEndian32(&file[at]);
    if (length > file.size() - at - 12) return false;
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != BigEndian32(data + length)) return false;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (!header) {
      // IHDR first: 8 bits, colour type 2, compression, filter and
      // interlace methods 0.
      if (name != "IHDR" || length != 13) return false;
      width = BigEndian32(data);
      height = BigEndian32(data + 4);
      if (data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return false;
      header = true;
    } else if (name == "IDAT") {
      if (++data_chunks == 1) {
        compressed = std::span(data, length);
      } else {
        if (data_chunks == 2) {
          // Room for all the data the rest of the file can hold, so that
          // joining copies each chunk once.
          joined.reserve(compressed.size() + (file.size() - at));
          joined.assign(compressed.begin(), compressed.end());
        }
        joined.insert(joined.end(), data, data + length);
        compressed = joined;
      }
    } else if (name == "IEND") {
      ended = true;
    } else if (name == "tRNS" || name == "PLTE" || (type[0] & 0x20) == 0) {
      // Transparency, a suggested palette, or a critical chunk not known.
      return false;
    }
    at += 12 + size_t{length};
  }
  if (width == 0 || height == 0 || width > BmpMaxSide || height > BmpMaxSide) return false;
  const size_t stride = 3 * size_t{width};
  const size_t raw_size = (stride + 1) * height;
  if (raw_size > WholePictureLimit) return false;

  // Every byte is written by the inflating before it is read.
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[raw_size]);
  const std::span<uint8_t> raw(buffer.get(), raw_size);
  // One decompressor a thread, kept from picture to picture: it holds no
  // state between calls, and making one zeroes its tables.
  struct FreeInflater {
    void operator()(libdeflate_decompressor* inflater) const {
      libdeflate_free_decompressor(inflater);
    }
  };
  thread_local const std::unique_ptr<libdeflate_decompressor, FreeInflater> kept_inflater(
      libdeflate_alloc_decompressor());
  libdeflate_decompressor* const inflater = kept_inflater.get();
  if (inflater == nullptr) return false;
  size_t got = 0;
  const libdeflate_result inflated = libdeflate_zlib_decompress(
      inflater, compressed.data(), compressed.size(), raw.data(), raw.size(), &got);
  if (inflated != LIBDEFLATE_SUCCESS || got != raw_size) return false;
  std::vector<uint8_t> zero(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + y * (stride + 1);
    const uint8_t* above = y == 0 ? zero.data() : row - stride;
    uint8_t* next = row + stride + 1;
    if (row[0] == 4 && y + 1 < height && next[0] == 4) {
      UnfilterPaethPair(row + 1, above, next + 1, stride);
      ++y;
    } else if (!Unfilter(row[0], row + 1, above, stride)) {
      return false;
    }
  }

  SourceShape shape;
  shape.width = width;
  shape.height = height;
  result = builder.Start("PNG", shape);
  if (!result.ok()) return true;
  for (uint32_t y = 0; y < height; ++y)
    builder.Row(y, std::span<const uint8_t>(raw.data() + y * (stride + 1) + 1, stride));
  return true;
}

// The whole file of `input` when it is not too large to hold; the buffer
// is not zeroed first, as the read fills all of it or the file is not used.
bool ReadWhole(PictureInput& input, std::unique_ptr<uint8_t[]>& buffer, std::span<uint8_t>& bytes) {
  if (input.file == nullptr) return false;
  const int64_t size = input.file->Size();
  if (size < 0 || static_cast<uint64_t>(size) > WholeFileLimit) return false;
  buffer.reset(new uint8_t[static_cast<size_t>(size)]);
  bytes = std::span(buffer.get(), static_cast<size_t>(size));
  if (input.file->Read(bytes) != size) {
    input.file->Seek(0);
    return false;
  }
  return true;
}

// libpng on `input`.
BmpResult ReadWithLibpng(PictureInput& input, PictureBuilder& builder) {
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

}  // namespace

bool LooksLikePng(std::span<const uint8_t> start) {
  return start.size() >= 8 && png_sig_cmp(start.data(), 0, 8) == 0;
}

BmpResult ReadPng(PictureInput& input, PictureBuilder& builder) {
  std::unique_ptr<uint8_t[]> buffer;
  std::span<uint8_t> whole;
  std::span<const uint8_t> bytes = input.bytes;
  PictureInput in_memory;
  PictureInput* from = &input;
  if (ReadWhole(input, buffer, whole)) {
    bytes = whole;
    in_memory.bytes = whole;
    from = &in_memory;
  } else if (input.file != nullptr) {
    bytes = {};
  }
  BmpResult result;
  if (!bytes.empty() && from->position == 0 && DecodeCommonPng(bytes, builder, result))
    return result;
  return ReadWithLibpng(*from, builder);
}

}  // namespace mirvolt
