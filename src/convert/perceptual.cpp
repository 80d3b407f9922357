#include "convert/perceptual.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace mirvolt {

namespace {

std::array<float, 256> MakeDecoding() {
  std::array<float, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const double v = static_cast<double>(i) / 255.0;
    table[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return table;
}
// Made on first use rather than at start-up, which most runs never need.
const std::array<float, 256>& Decoding() {
  static const std::array<float, 256> table = MakeDecoding();
  return table;
}

// Linear sRGB to the cone responses OKLab starts from, and those (after a
// cube root) to L, a, b.
constexpr float ToLms[3][3] = {{0.4122214708f, 0.5363325363f, 0.0514459929f},
                               {0.2119034982f, 0.6806995451f, 0.1073969566f},
                               {0.0883024619f, 0.2817188376f, 0.6299787005f}};
constexpr float ToOkLab[3][3] = {{0.2104542553f, 0.7936177850f, -0.0040720468f},
                                 {1.9779984951f, -2.4285922050f, 0.4505937099f},
                                 {0.0259040371f, 0.7827717662f, -0.8086757660f}};

std::array<float, 3> Lms(const Linear& c) {
  std::array<float, 3> lms{};
  for (size_t i = 0; i < 3; ++i)
    lms[i] = std::max(0.0f, ToLms[i][0] * c.red + ToLms[i][1] * c.green + ToLms[i][2] * c.blue);
  return lms;
}

}  // namespace

float LinearFromSrgb(uint8_t value) { return Decoding()[value]; }

uint8_t SrgbFromLinear(float value) {
  const double v = std::clamp(static_cast<double>(value), 0.0, 1.0);
  const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(encoded * 255.0));
}

Linear LinearFromRgb(uint8_t red, uint8_t green, uint8_t blue) {
  const std::array<float, 256>& decoding = Decoding();
  return {decoding[red], decoding[green], decoding[blue]};
}

namespace {

// The cube root, as std::cbrt gives it to within rounding: a first guess
// from the float's bits, then two of Halley's steps, which each triple the
// correct digits. The library's takes several times as long.
double CubeRoot(double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  const double v = std::abs(value);
  const float guess =
      std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(v)) / 3 + 709921077u);
  double y = guess;
  for (int step = 0; step < 2; ++step) {
    const double y3 = y * y * y;
    y *= (y3 + 2 * v) / (2 * y3 + v);
  }
  return value < 0 ? -y : y;
}

}  // namespace

Lab OkLabFromLinear(const Linear& colour) {
  std::array<float, 3> lms = Lms(colour);
  for (float& v : lms) v = static_cast<float>(CubeRoot(v));
  return {ToOkLab[0][0] * lms[0] + ToOkLab[0][1] * lms[1] + ToOkLab[0][2] * lms[2],
          ToOkLab[1][0] * lms[0] + ToOkLab[1][1] * lms[1] + ToOkLab[1][2] * lms[2],
          ToOkLab[2][0] * lms[0] + ToOkLab[2][1] * lms[1] + ToOkLab[2][2] * lms[2]};
}

std::array<std::array<float, 3>, 3> OkLabSlope(const Linear& colour) {
  // d(cbrt v)/dv = 1 / (3 v^(2/3)), kept finite near black.
  const std::array<float, 3> lms = Lms(colour);
  std::array<float, 3> root_slope{};
  for (size_t i = 0; i < 3; ++i) {
    const auto root = static_cast<float>(CubeRoot(std::max(lms[i], 1e-4f)));
    root_slope[i] = 1.0f / (3.0f * root * root);
  }
  std::array<std::array<float, 3>, 3> slope{};
  for (size_t row = 0; row < 3; ++row)
    for (size_t channel = 0; channel < 3; ++channel) {
      float sum = 0;
      for (size_t k = 0; k < 3; ++k) sum += ToOkLab[row][k] * root_slope[k] * ToLms[k][channel];
      slope[row][channel] = sum;
    }
  return slope;
}

namespace {

double CieY(const Linear& colour) {
  return 0.2126729 * colour.red + 0.7151522 * colour.green + 0.0721750 * colour.blue;
}

double CieF(double t) {
  constexpr double Delta = 6.0 / 29.0;
  return t > Delta * Delta * Delta ? CubeRoot(t) : t / (3 * Delta * Delta) + 4.0 / 29.0;
}

}  // namespace

Lab CieLabFromLinear(const Linear& colour) {
  const double x =
      (0.4124564 * colour.red + 0.3575761 * colour.green + 0.1804375 * colour.blue) / 0.95047;
  const double y = CieY(colour);
  const double z =
      (0.0193339 * colour.red + 0.1191920 * colour.green + 0.9503041 * colour.blue) / 1.08883;
  return {static_cast<float>(116 * CieF(y) - 16), static_cast<float>(500 * (CieF(x) - CieF(y))),
          static_cast<float>(200 * (CieF(y) - CieF(z)))};
}

float CieLightnessFromLinear(const Linear& colour) {
  return static_cast<float>(116 * CieF(CieY(colour)) - 16);
}

float LabDistance(const Lab& x, const Lab& y) {
  const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return std::sqrt(dl * dl + da * da + db * db);
}

namespace {

// atan2(y, x) in radians, within 2e-5 of the library's: Abramowitz and
// Stegun's polynomial (4.4.49) for the arctangent on the octant, then the
// octant's turn.
float DirectionAngle(float y, float x) {
  constexpr float Pi = std::numbers::pi_v<float>;
  const float ax = std::abs(x), ay = std::abs(y);
  const float a = std::min(ax, ay) / std::max(std::max(ax, ay), 1e-30f);
  const float s = a * a;
  float r =
      a * (0.9998660f + s * (-0.3302995f + s * (0.1801410f + s * (-0.0851330f + s * 0.0208351f))));
  if (ay > ax) r = Pi / 2 - r;
  if (x < 0) r = Pi - r;
  return y < 0 ? -r : r;
}

// The CIEDE2000 formula with float arithmetic and few angle functions; c1
// and c2 are the chromas of x and y. The hue difference comes from the
// colours' cross and dot products, and the mean hue from the sum of their
// hue directions, whose cosine and sine give the weighting's harmonics;
// only the blue term near 275 degrees needs the angle itself.
float Ciede2000Float(const Lab& x, float c1, const Lab& y, float c2) {
  constexpr float Pow25To7 = 6103515625.0f;
  constexpr float Degree = std::numbers::pi_v<float> / 180.0f;
  auto seventh = [](float v) {
    const float v2 = v * v, v3 = v2 * v;
    return v3 * v3 * v;
  };
  const float c_mean = (c1 + c2) / 2;
  const float c_mean7 = seventh(c_mean);
  const float g = 0.5f * (1 - std::sqrt(c_mean7 / (c_mean7 + Pow25To7)));
  const float a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const float c1p = std::sqrt(a1 * a1 + x.b * x.b);
  const float c2p = std::sqrt(a2 * a2 + y.b * y.b);
  const float product = c1p * c2p;
  const float dl = y.l - x.l;
  const float dc = c2p - c1p;
  // 2 sqrt(C1 C2) sin(dh / 2), with the sign of the turn from x to y.
  float dhh = 0;
  float cos_h = 1, sin_h = 0;  // the mean hue
  if (product != 0) {
    const float cross = a1 * y.b - x.b * a2;
    const float dot = a1 * a2 + x.b * y.b;
    dhh = std::sqrt(std::max(0.0f, 2 * (product - dot)));
    if (cross < 0) dhh = -dhh;
    const float ux = a1 / c1p + a2 / c2p, uy = x.b / c1p + y.b / c2p;
    const float length = std::sqrt(ux * ux + uy * uy);
    if (length < 1e-6f) return static_cast<float>(Ciede2000(x, y));  // opposite hues
    cos_h = ux / length;
    sin_h = uy / length;
  } else if (c1p + c2p != 0) {
    // One colour has no hue: the mean is the other's.
    const float a = c1p != 0 ? a1 : a2, b = c1p != 0 ? x.b : y.b, c = c1p + c2p;
    cos_h = a / c;
    sin_h = b / c;
  }
  const float cos2 = 2 * cos_h * cos_h - 1, sin2 = 2 * sin_h * cos_h;
  const float cos3 = cos_h * (4 * cos_h * cos_h - 3), sin3 = sin_h * (3 - 4 * sin_h * sin_h);
  const float cos4 = 2 * cos2 * cos2 - 1, sin4 = 2 * sin2 * cos2;
  auto shifted = [](float c, float s, float degrees) {  // cos(angle - degrees)
    return c * std::cos(degrees * Degree) + s * std::sin(degrees * Degree);
  };
  const float t = 1 - 0.17f * shifted(cos_h, sin_h, 30) + 0.24f * cos2 +
                  0.32f * shifted(cos3, sin3, -6) - 0.20f * shifted(cos4, sin4, 63);
  const float l_mean = (x.l + y.l) / 2;
  const float cp_mean = (c1p + c2p) / 2;
  // The blue term fades out within 100 degrees of 275, so the angle of the
  // mean hue from 275 degrees is worked out only there, from its turn from
  // that direction. The mean hue counts from 0 to 360 degrees, so that past
  // 360 (85 degrees beyond 275) lies far below 275.
  float rt = 0;
  constexpr float Cos275 = 0.0871557427f, Sin275 = -0.996194698f;
  constexpr float Cos100 = -0.173648178f;
  const float along = cos_h * Cos275 + sin_h * Sin275;
  const float turn = sin_h * Cos275 - cos_h * Sin275;
  const float from_275 = along > Cos100 ? DirectionAngle(turn, along) / Degree / 25 : 4;
  if (from_275 > -4 && from_275 < 85.0f / 25) {
    const float d_theta = 30 * Degree * std::exp(-from_275 * from_275);
    const float cp_mean7 = seventh(cp_mean);
    const float rc = 2 * std::sqrt(cp_mean7 / (cp_mean7 + Pow25To7));
    rt = -std::sin(2 * d_theta) * rc;
  }
  const float l50 = (l_mean - 50) * (l_mean - 50);
  const float sl = 1 + 0.015f * l50 / std::sqrt(20 + l50);
  const float sc = 1 + 0.045f * cp_mean;
  const float sh = 1 + 0.015f * cp_mean * t;
  const float lt = dl / sl, ct = dc / sc, ht = dhh / sh;
  return std::sqrt(std::max(0.0f, lt * lt + ct * ct + ht * ht + rt * ct * ht));
}

}  // namespace

Ciede2000Table::Ciede2000Table(const std::array<Lab, 16>& colours) {
  for (size_t i = 0; i < colours.size(); ++i)
    colours_[i] = {colours[i].l, colours[i].b, std::hypot(colours[i].a, colours[i].b),
                   colours[i].a};
}

void Ciede2000Table::Distances(const Lab& colour, uint16_t wanted,
                               std::array<float, 16>& distances) const {
  const float c = std::sqrt(colour.a * colour.a + colour.b * colour.b);
  for (size_t i = 0; i < colours_.size(); ++i) {
    if (!(wanted >> i & 1)) continue;
    const Prepared& p = colours_[i];
    distances[i] = Ciede2000Float(colour, c, Lab{p.l, p.a, p.b}, p.c);
  }
}

float Ciede2000(const Lab& x, const Lab& y) {
  constexpr double Pi = std::numbers::pi;
  constexpr double Pow25To7 = 6103515625.0;  // 25^7
  auto radians = [](double degrees) { return degrees * Pi / 180.0; };
  auto degrees = [](double rad) { return rad * 180.0 / Pi; };
  const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
  const double c_mean = (c1 + c2) / 2;
  const double c_mean7 = std::pow(c_mean, 7);
  const double g = 0.5 * (1 - std::sqrt(c_mean7 / (c_mean7 + Pow25To7)));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1p = std::hypot(a1, static_cast<double>(x.b));
  const double c2p = std::hypot(a2, static_cast<double>(y.b));
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  const double dl = static_cast<double>(y.l) - x.l;
  const double dc = c2p - c1p;
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dhh = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
  const double l_mean = (static_cast<double>(x.l) + y.l) / 2;
  const double cp_mean = (c1p + c2p) / 2;
  double h_mean = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::abs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) +
                   0.24 * std::cos(radians(2 * h_mean)) + 0.32 * std::cos(radians(3 * h_mean + 6)) -
                   0.20 * std::cos(radians(4 * h_mean - 63));
  const double d_theta = 30 * std::exp(-((h_mean - 275) / 25) * ((h_mean - 275) / 25));
  const double cp_mean7 = std::pow(cp_mean, 7);
  const double rc = 2 * std::sqrt(cp_mean7 / (cp_mean7 + Pow25To7));
  const double l50 = (l_mean - 50) * (l_mean - 50);
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * cp_mean;
  const double sh = 1 + 0.015 * cp_mean * t;
  const double rt = -std::sin(radians(2 * d_theta)) * rc;
  const double lt = dl / sl, ct = dc / sc, ht = dhh / sh;
  return static_cast<float>(std::sqrt(lt * lt + ct * ct + ht * ht + rt * ct * ht));
}

}  // namespace mirvolt
