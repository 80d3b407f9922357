/*
 * Builds, links and starts the graphics layer in one call.
 */
#include <gtest/gtest.h>
#include "platform/graphics.h"
TEST(Smoke, Builds) { mirvolt::InitGraph(mirvolt::DisplayMode::Colour16); EXPECT_EQ(mirvolt::GetMaxX(), 639); }
