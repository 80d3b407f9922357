// Measures of how much a converted picture looks like its source: the mean
// CIEDE2000 colour difference per pixel, the same after both pictures are
// blurred in linear light (what an eye sees from a distance at which
// dithering mixes), and the structural similarity of their luma.
//
// Pictures are 8-bit sRGB, row by row from the top. A mask, where given,
// says which pixels count (1): the means are taken over them alone, and
// outside it the candidate is taken to be the reference, so that whatever
// lies there does not reach the counted pixels through the blur or the SSIM
// windows either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvolt_quality {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // width * height
  Image() = default;
  Image(int w, int h)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  Rgb& at(int x, int y) {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  const Rgb& at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// CIELAB under the D65 white of sRGB.
struct Lab {
  double L = 0;
  double a = 0;
  double b = 0;
};

// One sRGB channel, 0 to 1, to linear light and back.
double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);
// Linear-light red, green, blue (0 to 1) to CIELAB.
Lab LinearToLab(double red, double green, double blue);
Lab SrgbToLab(Rgb colour);

// The CIEDE2000 difference with kL = kC = kH = 1.
double Ciede2000(const Lab& first, const Lab& second);

struct Scores {
  double ciede2000 = 0;          // mean per counted pixel
  double blurred_ciede2000 = 0;  // the same after a Gaussian blur in linear light
  double ssim = 0;               // mean luma SSIM over the counted pixels
};

// The standard deviation of the blur, in pixels.
constexpr double BlurSigma = 1.5;

// Compares `candidate` with `reference` (the same size). SSIM is Wang et
// al.'s: a Gaussian window of sigma 1.5 (11 x 11), on Rec. 601 luma of the
// sRGB values 0 to 255, C1 = (0.01 * 255)^2, C2 = (0.03 * 255)^2, the
// picture's edges repeated outward. An empty mask counts every pixel.
Scores Compare(const Image& reference, const Image& candidate,
               const std::vector<uint8_t>& mask = {});

// The picture blurred in linear light, each pixel as linear red, green and
// blue (0 to 1), edges repeated outward.
struct LinearImage {
  int width = 0;
  int height = 0;
  std::vector<double> values;  // 3 per pixel
};
LinearImage BlurLinear(const Image& image, double sigma);

}  // namespace mirvolt_quality
