// The PC picture the user opened, whatever its kind: BMP through our own
// reader, PNG, JPEG and GIF through their libraries, each ending in the form
// the BMP reader gives, so that everything after the opening is the same.
// Fitting, when it is switched on, scales any of them to the panel.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "picture/bmp_reader.h"
#include "picture/picture_builder.h"

namespace mirvolt {

enum class PictureKind : uint8_t { Bmp, Png, Jpeg, Gif };

// A name ending in ".BMP" (any case) is read as a BMP, as it always was;
// any other file by what its first bytes say, and failing that by its
// extension, so that the library named by the extension gives its reason.
PictureKind KindOfPicture(std::span<const uint8_t> start, std::string_view name);

// The placement that App.FitPicture and App.ConversionMode call for.
FitRequest CurrentFitRequest();

// The file App.PictureName is read from: the whole name chosen in the file
// selector while that still names the picture, else the name with ".BMP".
std::string PictureFilePath();

// Opens a picture file of any kind, as OpenBmpFile does a BMP: on success
// BmpInfo, BmpPalette and the pixel data are ready for ReadBmpPixelData, and
// PictureOrigin says where the panel puts it; on failure everything is zero
// and the reason comes back.
BmpResult OpenPictureFile(std::string_view path, FitRequest request);
// The same for a picture that will not be opened again, as in a batch: the
// file is not read through once more to be recognised when it is.
BmpResult OpenPictureFileOnce(std::string_view path, FitRequest request);
// The same for a picture in memory, named `name` for its kind.
BmpResult OpenPictureBytes(std::span<const uint8_t> bytes, std::string_view name,
                           FitRequest request);

}  // namespace mirvolt
