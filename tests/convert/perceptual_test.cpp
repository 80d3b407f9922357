// The colour science of the best conversion: CIEDE2000 against published
// pairs, the table form the conversion uses beside it, and sRGB, OKLab and
// CIELAB at their fixed points.
#include "convert/perceptual.h"

#include <gtest/gtest.h>

namespace mirvolt {
namespace {

// Pairs and differences from Sharma, Wu and Dalal's CIEDE2000 test data.
TEST(Perceptual, Ciede2000GivesThePublishedDifferencesAndTheTableAgrees) {
  const struct {
    Lab x, y;
    double difference;
  } cases[] = {
      {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425},
      {{50, 3.1571f, -77.2803f}, {50, 0, -82.7485f}, 2.8615},
      {{50, 2.8361f, -74.0200f}, {50, 0, -82.7485f}, 3.4412},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, -1, 2}, {50, 0, 0}, 2.3669},
      {{50, 2.5f, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5f, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5f, 0}, {56, -27, -3}, 31.9030},
      {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644},
      {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630},
      {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x.l << " " << c.x.a << " " << c.x.b);
    EXPECT_NEAR(Ciede2000(c.x, c.y), c.difference, 1e-4);
    std::array<Lab, 16> set{};
    set[5] = c.y;
    std::array<float, 16> distances{};
    Ciede2000Table(set).Distances(c.x, 1u << 5, distances);
    EXPECT_NEAR(distances[5], c.difference, 2e-3);
  }
}

TEST(Perceptual, BlackWhiteAndGreysLieWhereTheSpacesPutThem) {
  EXPECT_FLOAT_EQ(LinearFromSrgb(0), 0.0f);
  EXPECT_FLOAT_EQ(LinearFromSrgb(255), 1.0f);
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(SrgbFromLinear(LinearFromSrgb(static_cast<uint8_t>(v))), v);
  const Lab white = OkLabFromLinear(LinearFromRgb(255, 255, 255));
  EXPECT_NEAR(white.l, 1.0, 1e-3);
  EXPECT_NEAR(white.a, 0.0, 1e-3);
  EXPECT_NEAR(white.b, 0.0, 1e-3);
  const Lab grey = CieLabFromLinear(LinearFromRgb(119, 119, 119));
  EXPECT_NEAR(grey.l, 50.0, 0.5);
  EXPECT_NEAR(grey.a, 0.0, 1e-2);
  EXPECT_NEAR(CieLabFromLinear(LinearFromRgb(255, 255, 255)).l, 100.0, 1e-2);
}

}  // namespace
}  // namespace mirvolt
