/*
 * Feeds giflib from a PictureInput and passes the first frame it decodes to a PictureBuilder.
 * ReadGif opens the decoder with OnRead as its byte source, lets ReadFirstFrame walk the records
 * up to the first image, and closes the decoder whatever came of that. Rows go to the builder in
 * file order, so those of an interlaced frame arrive out of sequence, each with its own row
 * number. Errors from giflib become text in Failure, together with the error the input holds.
 */
#include "picture/gif_reader.h"

#include <gif_lib.h>

#include <cstring>

namespace mirvolt {

namespace {

constexpr int NoTransparency = -1;

// Read may give fewer bytes than asked, so this loops until the request is filled or the input
// ends or fails. The short count it then returns is how giflib learns that the data ran out.
int OnRead(GifFileType* gif, GifByteType* data, int length) {
  auto* input = static_cast<PictureInput*>(gif->UserData);
  if (length <= 0) return 0;
  size_t done = 0;
  while (done < static_cast<size_t>(length)) {
    const int64_t got =
        input->Read(std::span<uint8_t>(data + done, static_cast<size_t>(length) - done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int>(done);
}

BmpResult Failure(int code, const PictureInput& input) {
  const char* reason = GifErrorString(code);
  return BmpResult{std::string("GIF: ") + (reason != nullptr ? reason : "damaged file"),
                   input.error};
}

// The transparent index of a graphic control block, or NoTransparency.
int TransparentIndex(const GifByteType* block) {
  // Byte 0 is the count of data bytes, so block[4] exists only when it is at least 4. The bytes 4,
  // 1, 0, 0, 7 give index 7; with an even second byte they give NoTransparency.
  if (block == nullptr || block[0] < 4) return NoTransparency;
  return (block[1] & 1) != 0 ? block[4] : NoTransparency;
}

BmpResult ReadFirstFrame(GifFileType* gif, PictureInput& input, PictureBuilder& builder) {
  int transparent = NoTransparency;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return Failure(gif->Error, input);
    if (record == TERMINATE_RECORD_TYPE) return BmpResult{"GIF: the file holds no picture", 0};
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Failure(gif->Error, input);
      // A later control block replaces an earlier one, even when it has no transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(block);
      // The remaining data blocks must be read up to the null that ends them, or the next record
      // type would be taken from the middle of the extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Failure(gif->Error, input);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Failure(gif->Error, input);
    const int64_t width = gif->Image.Width, height = gif->Image.Height;
    // Checked before the size is used to allocate the line or is cast to int.
    if (const BmpResult size = CheckPictureSize("GIF", width, height); !size.ok()) return size;
    const ColorMapObject* colours =
        gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    SourceShape shape;
    shape.width = width;
    shape.height = height;
    shape.paletted = true;
    if (colours != nullptr) {
      for (int i = 0; i < colours->ColorCount && i < 256; ++i) {
        const GifColorType& c = colours->Colors[i];
        // Blackening the palette entry once spares a test on each pixel. NoTransparency is
        // negative and so matches no i.
        shape.palette.push_back(i == transparent ? Rgb8{} : Rgb8{c.Red, c.Green, c.Blue});
      }
    }
    // The shape is moved away here; the code below uses the local width and height.
    if (BmpResult started = builder.Start("GIF", std::move(shape)); !started.ok()) return started;
    std::vector<GifPixelType> line(static_cast<size_t>(width), 0);
    // An interlaced frame gives every eighth row from 0, every eighth from
    // 4, every fourth from 2, and every second from 1.
    constexpr int64_t Starts[] = {0, 4, 2, 1};
    // For a height of 10 the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9: each row once.
    constexpr int64_t Steps[] = {8, 8, 4, 2};
    const int passes = gif->Image.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int64_t start = gif->Image.Interlace ? Starts[pass] : 0;
      const int64_t step = gif->Image.Interlace ? Steps[pass] : 1;
      for (int64_t y = start; y < height; y += step) {
        if (DGifGetLine(gif, line.data(), static_cast<int>(width)) == GIF_ERROR)
          return Failure(gif->Error, input);
        builder.Row(y, line);
      }
    }
    return {};
  }
}

}  // namespace

bool LooksLikeGif(std::span<const uint8_t> start) {
  return start.size() >= 6 && (std::memcmp(start.data(), "GIF87a", 6) == 0 ||
                               std::memcmp(start.data(), "GIF89a", 6) == 0);
}

BmpResult ReadGif(PictureInput& input, PictureBuilder& builder) {
  int error = 0;
  GifFileType* gif = DGifOpen(&input, OnRead, &error);
  // Without a decoder there is no gif->Error, so the code comes from the variable passed to
  // DGifOpen.
  if (gif == nullptr) return Failure(error, input);
  BmpResult result = ReadFirstFrame(gif, input, builder);
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace mirvolt
