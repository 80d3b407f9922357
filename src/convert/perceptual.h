// Colours as a person sees them, for the best conversion: sRGB decoded to
// linear light (where colours mix, as neighbouring pixels do to the eye),
// and two perceptual spaces to measure differences in: OKLab, whose
// straight distances follow what people judge, and CIELAB with the
// CIEDE2000 difference, the common yardstick.
#pragma once

#include <array>
#include <cstdint>

namespace mirvolt {

struct Linear {
  float red = 0, green = 0, blue = 0;  // 0 to 1
};
struct Lab {
  float l = 0, a = 0, b = 0;
};

// Channel value 0 to 255 to linear light, and back (rounded, clamped).
float LinearFromSrgb(uint8_t value);
uint8_t SrgbFromLinear(float value);
Linear LinearFromRgb(uint8_t red, uint8_t green, uint8_t blue);

// OKLab, L from 0 to 1; and CIELAB under D65, L from 0 to 100.
Lab OkLabFromLinear(const Linear& colour);
Lab CieLabFromLinear(const Linear& colour);
// CIELAB's L alone, the same as CieLabFromLinear's.
float CieLightnessFromLinear(const Linear& colour);

// How much each linear channel moves OKLab at `colour`: row i the change of
// L, a, b for a unit change of red, green, blue.
std::array<std::array<float, 3>, 3> OkLabSlope(const Linear& colour);

// Straight distance, and the CIEDE2000 difference of two CIELAB colours.
float LabDistance(const Lab& x, const Lab& y);
float Ciede2000(const Lab& x, const Lab& y);

// CIEDE2000 differences from any colour to each of a fixed set of 16, with
// what depends on the set alone worked out once.
class Ciede2000Table {
 public:
  explicit Ciede2000Table(const std::array<Lab, 16>& colours);
  // distances[c] for each c whose bit is set in `wanted`.
  void Distances(const Lab& colour, uint16_t wanted, std::array<float, 16>& distances) const;

 private:
  struct Prepared {
    float l = 0, b = 0, c = 0;  // c: the chroma before the a axis is stretched
    float a = 0;
  };
  std::array<Prepared, 16> colours_{};
};

}  // namespace mirvolt
