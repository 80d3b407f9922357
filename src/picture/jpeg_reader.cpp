#include "picture/jpeg_reader.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstring>

namespace mirvolt {

namespace {

constexpr size_t InputChunk = 64 * 1024;
// Progressive pictures keep all their coefficients while they are decoded,
// two bytes for each pixel of each colour component: what the largest
// picture within the limits needs (four components at full resolution, as
// CMYK has), and room for the library's other buffers.
constexpr long MaxFullComponents = 4;
constexpr long DecoderMemoryLimit =
    MaxPicturePixels * MaxFullComponents * 2 + 64L * 1024 * 1024;
constexpr int ExifOrientationTag = 0x0112;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

struct SourceManager {
  jpeg_source_mgr base;
  PictureInput* input = nullptr;
  std::vector<uint8_t> buffer;
};

// Everything a decoding needs, kept outside the function that calls setjmp,
// so that a long jump out of libjpeg leaves nothing half destroyed.
struct JpegJob {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  SourceManager source{};
  PictureBuilder* builder = nullptr;
  FitRequest request;
  char message[JMSG_LENGTH_MAX] = {};
  std::vector<uint8_t> row;
  std::vector<uint8_t> rgb;
  SourceShape shape;
};

void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<SourceManager*>(info->src);
  const int64_t got = source->input->Read(source->buffer);
  // A file that ends early, or cannot be read on, is damaged.
  if (got <= 0) ERREXIT(info, got < 0 ? JERR_FILE_READ : JERR_INPUT_EOF);
  source->base.next_input_byte = source->buffer.data();
  source->base.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<SourceManager*>(info->src);
  while (count > static_cast<long>(source->base.bytes_in_buffer)) {
    count -= static_cast<long>(source->base.bytes_in_buffer);
    FillInput(info);
  }
  if (count > 0) {
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= static_cast<size_t>(count);
  }
}

uint16_t Get16(std::span<const uint8_t> bytes, size_t at, bool big_endian) {
  return big_endian ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1])
                    : static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t Get32(std::span<const uint8_t> bytes, size_t at, bool big_endian) {
  const uint32_t high = Get16(bytes, big_endian ? at : at + 2, big_endian);
  const uint32_t low = Get16(bytes, big_endian ? at + 2 : at, big_endian);
  return high << 16 | low;
}

// The largest of the library's own reductions (1/2, 1/4, 1/8) that still
// leaves at least the fitted size on both sides.
unsigned ReductionFor(const JpegJob& job) {
  if (!job.request.fit) return 1;
  const bool turned = job.shape.orientation >= 5;
  const FittedSize fitted =
      FitToPanel(job.shape.shown_width, job.shape.shown_height, job.request.pixel_width);
  const int64_t need_x = turned ? fitted.height : fitted.width;
  const int64_t need_y = turned ? fitted.width : fitted.height;
  for (unsigned denominator : {8u, 4u, 2u}) {
    const int64_t w = (job.info.image_width + denominator - 1) / denominator;
    const int64_t h = (job.info.image_height + denominator - 1) / denominator;
    if (w >= need_x && h >= need_y) return denominator;
  }
  return 1;
}

// Runs libjpeg; false after libjpeg gave up, with job.message set.
bool Decode(JpegJob& job, std::string& refusal) {
  if (setjmp(job.errors.jump)) {
    const int code = job.info.err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
      // The library's words ("Backing store not supported", "Insufficient
      // memory (case 4)") say nothing to a user.
      std::snprintf(job.message, sizeof job.message,
                    "not enough memory to read this %u x %u picture%s", job.info.image_width,
                    job.info.image_height, job.info.progressive_mode ? " (progressive)" : "");
      return false;
    }
    (*job.info.err->format_message)(reinterpret_cast<j_common_ptr>(&job.info), job.message);
    return false;
  }
  jpeg_create_decompress(&job.info);
  job.info.mem->max_memory_to_use = DecoderMemoryLimit;
  job.info.src = &job.source.base;
  jpeg_save_markers(&job.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&job.info, TRUE);
  const int64_t width = job.info.image_width, height = job.info.image_height;
  if (const BmpResult size = CheckPictureSize("JPEG", width, height); !size.ok()) {
    refusal = size.error;
    return true;
  }
  for (jpeg_saved_marker_ptr marker = job.info.marker_list; marker != nullptr;
       marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int orientation =
        ExifOrientation(std::span<const uint8_t>(marker->data, marker->data_length));
    if (orientation != 1) job.shape.orientation = orientation;
  }
  job.shape.width = width;
  job.shape.height = height;
  // JFIF states the pixel shape also without a unit.
  if (job.info.saw_JFIF_marker) {
    job.shape.density_x = job.info.X_density;
    job.shape.density_y = job.info.Y_density;
  }
  SetShownSize(job.shape);
  const bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
  job.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  job.info.scale_num = 1;
  job.info.scale_denom = ReductionFor(job);
  jpeg_calc_output_dimensions(&job.info);
  job.shape.width = job.info.output_width;
  job.shape.height = job.info.output_height;
  if (const BmpResult started = job.builder->Start("JPEG", job.shape); !started.ok()) {
    refusal = started.error;
    return true;
  }
  jpeg_start_decompress(&job.info);
  const size_t columns = job.info.output_width;
  job.row.assign(columns * static_cast<size_t>(job.info.output_components), 0);
  job.rgb.assign(3 * columns, 0);
  while (job.info.output_scanline < job.info.output_height) {
    const int64_t y = job.info.output_scanline;
    JSAMPROW rows[1] = {job.row.data()};
    if (jpeg_read_scanlines(&job.info, rows, 1) != 1) break;
    std::span<const uint8_t> pixels(job.row.data(), 3 * columns);
    if (cmyk) {
      // Adobe writers store CMYK inverted, so that each value is already
      // the light let through; the colour is that of the ink times black.
      const bool inverted = job.info.saw_Adobe_marker;
      for (size_t x = 0; x < columns; ++x) {
        const uint8_t* p = job.row.data() + 4 * x;
        const int k = inverted ? p[3] : 255 - p[3];
        for (int c = 0; c < 3; ++c) {
          const int ink = inverted ? p[c] : 255 - p[c];
          job.rgb[3 * x + static_cast<size_t>(c)] = static_cast<uint8_t>((ink * k + 127) / 255);
        }
      }
      pixels = job.rgb;
    }
    job.builder->Row(y, pixels);
  }
  return true;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> start) {
  return start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

int ExifOrientation(std::span<const uint8_t> app1) {
  // "Exif\0\0", then a TIFF header: byte order, 42, the offset of IFD0.
  constexpr size_t Tiff = 6;
  if (app1.size() < Tiff + 8 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0) return 1;
  const auto tiff = app1.subspan(Tiff);
  bool big_endian = false;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return 1;
  }
  if (Get16(tiff, 2, big_endian) != 42) return 1;
  const uint32_t ifd = Get32(tiff, 4, big_endian);
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return 1;
  const size_t entries = Get16(tiff, ifd, big_endian);
  for (size_t i = 0; i < entries; ++i) {
    const size_t at = ifd + 2 + 12 * i;
    if (at + 12 > tiff.size()) break;
    if (Get16(tiff, at, big_endian) != ExifOrientationTag) continue;
    const int value = Get16(tiff, at + 8, big_endian);  // a SHORT, first in its field
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

BmpResult ReadJpeg(PictureInput& input, PictureBuilder& builder, FitRequest request) {
  JpegJob job;
  job.builder = &builder;
  job.request = request;
  job.info.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = OnError;
  job.errors.base.emit_message = OnMessage;
  job.source.input = &input;
  job.source.buffer.assign(InputChunk, 0);
  job.source.base.init_source = InitSource;
  job.source.base.fill_input_buffer = FillInput;
  job.source.base.skip_input_data = SkipInput;
  job.source.base.resync_to_restart = jpeg_resync_to_restart;
  job.source.base.term_source = TermSource;
  std::string refusal;
  const bool finished = Decode(job, refusal);
  jpeg_destroy_decompress(&job.info);
  if (!finished) return BmpResult{std::string("JPEG: ") + job.message, input.error};
  if (!refusal.empty()) return BmpResult{refusal, 0};
  return {};
}

}  // namespace mirvolt
