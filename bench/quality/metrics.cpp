/*
 * Scores a candidate picture against a reference by three means over the counted pixels. Compare
 * drives the rest: it first copies the reference over the masked-out pixels, then measures colour
 * differences pixel by pixel through SrgbToLab and Ciede2000, repeats that on pictures blurred in
 * linear light, and finally gets SSIM from locally averaged luma products. The colour blur and the
 * SSIM windows share Kernel and Blur. The one shared state is the sRGB table, built on first use
 * and constant afterwards.
 */
#include "quality/metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace mirvolt_quality {

namespace {

constexpr double Degrees = 180.0 / std::numbers::pi;

double Pow7(double v) {
  const double v2 = v * v;
  return v2 * v2 * v2 * v;
}

// Hue angle in degrees, 0 to 360.
double Hue(double b, double a) {
  // Grey has no hue; 0 stands for it, and Ciede2000 checks the chroma product before it takes a
  // difference with such an angle.
  if (a == 0 && b == 0) return 0;
  const double h = std::atan2(b, a) * Degrees;
  return h < 0 ? h + 360 : h;
}

// The linear branch avoids the steep cube root near black. The two meet at 6/29, since at t =
// 216/24389 the line gives (8 + 16) / 116; at t = 0 it gives 16/116, which brings L to 0.
double LabF(double t) {
  constexpr double Epsilon = 216.0 / 24389.0;
  constexpr double Kappa = 24389.0 / 27.0;
  return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116;
}

// A normalised Gaussian kernel of radius ceil(3 sigma).
std::vector<double> Kernel(double sigma) {
  // Sigma 1.5 gives ceil(4.5) = 5, so 11 weights. Sigma must be above 0: at 0 the single weight
  // would be exp(0/0), not a number.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[static_cast<size_t>(i + radius)] = w;
    sum += w;
  }
  for (double& w : kernel) w /= sum;
  return kernel;
}

// Blurs `planes` planes of width x height values, stored pixel by pixel
// (value p of pixel i at planes * i + p), edges repeated outward.
std::vector<double> Blur(const std::vector<double>& values, int width, int height, int planes,
                         const std::vector<double>& kernel) {
  // A Gaussian window factors into a row pass and a column pass, so 11 weights cost 22 products
  // per value instead of 121. Each pass writes to a fresh buffer, since neighbouring pixels still
  // need the values from before it.
  const int radius = static_cast<int>(kernel.size() / 2);
  const auto index = [&](int x, int y, int p) {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
               static_cast<size_t>(planes) +
           static_cast<size_t>(p);
  };
  std::vector<double> across(values.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int p = 0; p < planes; ++p) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k)
          sum += kernel[static_cast<size_t>(k + radius)] *
                 values[index(std::clamp(x + k, 0, width - 1), y, p)];
        across[index(x, y, p)] = sum;
      }
  std::vector<double> out(values.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int p = 0; p < planes; ++p) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k)
          sum += kernel[static_cast<size_t>(k + radius)] *
                 across[index(x, std::clamp(y + k, 0, height - 1), p)];
        out[index(x, y, p)] = sum;
      }
  return out;
}

// The sRGB-to-linear table for 8-bit values.
const std::array<double, 256>& LinearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = SrgbToLinear(i / 255.0);
    return t;
  }();
  return table;
}

double Luma(Rgb c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

bool Counted(const std::vector<uint8_t>& mask, size_t i) { return mask.empty() || mask[i] != 0; }

}  // namespace

double SrgbToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

Lab LinearToLab(double red, double green, double blue) {
  // sRGB primaries to XYZ, divided by the D65 white.
  const double x = (0.4124564 * red + 0.3575761 * green + 0.1804375 * blue) / 0.95047;
  const double y = 0.2126729 * red + 0.7151522 * green + 0.0721750 * blue;
  const double z = (0.0193339 * red + 0.1191920 * green + 0.9503041 * blue) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  // White gives x, y and z of about 1, hence L of about 100 and a and b of about 0.
  return Lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Lab SrgbToLab(Rgb colour) {
  const auto& linear = LinearTable();
  return LinearToLab(linear[colour.red], linear[colour.green], linear[colour.blue]);
}

double Ciede2000(const Lab& first, const Lab& second) {
  const double c1 = std::hypot(first.a, first.b);
  const double c2 = std::hypot(second.a, second.b);
  const double c_mean7 = Pow7((c1 + c2) / 2);
  // g stretches the a axis for weak colours: it is close to 0.5 near grey and falls towards 0 at
  // high chroma.
  const double g = 0.5 * (1 - std::sqrt(c_mean7 / (c_mean7 + Pow7(25))));
  const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
  const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
  const double hp1 = Hue(first.b, a1), hp2 = Hue(second.b, a2);

  const double delta_l = second.L - first.L;
  const double delta_c = cp2 - cp1;
  double delta_h = 0;
  if (cp1 * cp2 != 0) {
    // Takes the short way round: hues 350 and 10 differ by -340, which becomes 20. If either
    // chroma is 0 the difference stays 0.
    delta_h = hp2 - hp1;
    if (delta_h > 180) delta_h -= 360;
    if (delta_h < -180) delta_h += 360;
  }
  const double delta_big_h = 2 * std::sqrt(cp1 * cp2) * std::sin(delta_h / 2 / Degrees);

  const double l_mean = (first.L + second.L) / 2;
  const double cp_mean = (cp1 + cp2) / 2;
  // A grey colour has hue 0, so with one of them the plain sum is the other colour's hue.
  double h_mean = hp1 + hp2;
  if (cp1 * cp2 != 0) {
    if (std::abs(hp1 - hp2) <= 180) {
      h_mean = (hp1 + hp2) / 2;
    } else {
      // Adding or taking away 360 puts the mean on the short arc: 350 and 30 sum to 380 and give
      // 10, not 190.
      h_mean = (hp1 + hp2 < 360) ? (hp1 + hp2 + 360) / 2 : (hp1 + hp2 - 360) / 2;
    }
  }
  const double t =
      1 - 0.17 * std::cos((h_mean - 30) / Degrees) + 0.24 * std::cos(2 * h_mean / Degrees) +
      0.32 * std::cos((3 * h_mean + 6) / Degrees) - 0.20 * std::cos((4 * h_mean - 63) / Degrees);
  const double delta_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double cp_mean7 = Pow7(cp_mean);
  const double r_c = 2 * std::sqrt(cp_mean7 / (cp_mean7 + Pow7(25)));
  const double l50 = (l_mean - 50) * (l_mean - 50);
  const double s_l = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double s_c = 1 + 0.045 * cp_mean;
  const double s_h = 1 + 0.015 * cp_mean * t;
  const double r_t = -std::sin(2 * delta_theta / Degrees) * r_c;
  const double l = delta_l / s_l, c = delta_c / s_c, h = delta_big_h / s_h;
  // The cross term can be negative, so max keeps rounding from passing a value below 0 to the
  // square root.
  return std::sqrt(std::max(0.0, l * l + c * c + h * h + r_t * c * h));
}

LinearImage BlurLinear(const Image& image, double sigma) {
  const auto& linear = LinearTable();
  LinearImage out{image.width, image.height, {}};
  std::vector<double> values(3 * image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    values[3 * i] = linear[image.pixels[i].red];
    values[3 * i + 1] = linear[image.pixels[i].green];
    values[3 * i + 2] = linear[image.pixels[i].blue];
  }
  out.values = Blur(values, image.width, image.height, 3, Kernel(sigma));
  return out;
}

Scores Compare(const Image& reference, const Image& candidate, const std::vector<uint8_t>& mask) {
  // The loops below index both pictures and the mask by one i, so unequal sizes would read past an
  // end.
  if (reference.width != candidate.width || reference.height != candidate.height ||
      reference.pixels.size() != candidate.pixels.size())
    throw std::invalid_argument("pictures of different sizes");
  if (!mask.empty() && mask.size() != reference.pixels.size())
    throw std::invalid_argument("a mask of the wrong size");
  const size_t count = reference.pixels.size();
  Image seen = candidate;
  for (size_t i = 0; i < count; ++i)
    if (!Counted(mask, i)) seen.pixels[i] = reference.pixels[i];
  Scores scores;
  size_t counted = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!Counted(mask, i)) continue;
    ++counted;
    scores.ciede2000 += Ciede2000(SrgbToLab(reference.pixels[i]), SrgbToLab(seen.pixels[i]));
  }
  // Returns zeros before the costly blurs and before a division by a count of 0.
  if (counted == 0) return scores;

  const LinearImage blurred_reference = BlurLinear(reference, BlurSigma);
  const LinearImage blurred_candidate = BlurLinear(seen, BlurSigma);
  for (size_t i = 0; i < count; ++i) {
    if (!Counted(mask, i)) continue;
    const double* r = &blurred_reference.values[3 * i];
    const double* c = &blurred_candidate.values[3 * i];
    scores.blurred_ciede2000 +=
        Ciede2000(LinearToLab(r[0], r[1], r[2]), LinearToLab(c[0], c[1], c[2]));
  }

  // SSIM: local means, variances and covariance of the two lumas under the
  // same Gaussian window.
  std::vector<double> moments(5 * count);
  // Five interleaved planes let one Blur call average both lumas, their squares and their product.
  for (size_t i = 0; i < count; ++i) {
    const double x = Luma(reference.pixels[i]), y = Luma(seen.pixels[i]);
    moments[5 * i] = x;
    moments[5 * i + 1] = y;
    moments[5 * i + 2] = x * x;
    moments[5 * i + 3] = y * y;
    moments[5 * i + 4] = x * y;
  }
  const std::vector<double> local =
      Blur(moments, reference.width, reference.height, 5, Kernel(1.5));
  constexpr double C1 = (0.01 * 255) * (0.01 * 255);
  constexpr double C2 = (0.03 * 255) * (0.03 * 255);
  for (size_t i = 0; i < count; ++i) {
    if (!Counted(mask, i)) continue;
    const double* m = &local[5 * i];
    // The mean of the squares less the square of the mean: lumas 10 and 20 at equal weight give
    // 250 - 225 = 25.
    const double var_x = m[2] - m[0] * m[0], var_y = m[3] - m[1] * m[1], cov = m[4] - m[0] * m[1];
    // Equal pictures have a covariance equal to both variances, so the quotient is 1; C1 and C2
    // keep it finite in black or flat areas.
    scores.ssim += ((2 * m[0] * m[1] + C1) * (2 * cov + C2)) /
                   ((m[0] * m[0] + m[1] * m[1] + C1) * (var_x + var_y + C2));
  }
  const auto n = static_cast<double>(counted);
  scores.ciede2000 /= n;
  scores.blurred_ciede2000 /= n;
  scores.ssim /= n;
  return scores;
}

}  // namespace mirvolt_quality
