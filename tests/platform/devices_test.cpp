/*
 * Checks the mouse pointer, the clock and the key buffer without a real screen, with a headless
 * backend standing in where input or time is needed. The device state is global, so each test
 * begins with ResetDevices. A backend is a local of its test and is taken out with
 * SetBackend(nullptr) before it goes.
 */
#include "platform/devices.h"

#include <gtest/gtest.h>

#include "platform/headless_backend.h"

namespace mirvolt {
namespace {

TEST(Devices, PointerHidesNestAndExtraShowsAreHarmless) {
  ResetDevices();
  EXPECT_FALSE(MouseVisible());  // hidden until the program shows it
  ShowMouse();
  EXPECT_TRUE(MouseVisible());
  ShowMouse();  // already shown: no effect
  HideMouse();
  EXPECT_FALSE(MouseVisible());
  HideMouse();
  ShowMouse();
  EXPECT_FALSE(MouseVisible());  // one hide still unmatched
  ShowMouse();
  EXPECT_TRUE(MouseVisible());
}

TEST(Devices, PointerStaysInsideItsRange) {
  HeadlessBackend backend({step::Move(700, -5)});
  SetBackend(&backend);
  ResetDevices();
  SetMouseRangeX(0, 639);
  SetMouseRangeY(0, 479);
  SetMousePosition(1000, 1000);
  EXPECT_EQ(ReadMouse().x, 639);
  WaitForInput(NoDeadline);
  EXPECT_EQ(ReadMouse().x, 639);  // the scripted move came in, clamped
  EXPECT_EQ(ReadMouse().y, 0);
  SetMousePosition(319, 239);
  EXPECT_EQ(ReadMouse().x, 319);
  SetBackend(nullptr);
}

TEST(Devices, ClockHundredthsAdvanceInTicksOfAboutEighteenASecond) {
  HeadlessBackend backend;
  SetBackend(&backend);
  ResetDevices();
  int changes = 0;
  int previous = GetTime().hundredths;
  while (NowMs() < 10000) {
    WaitForInputOrTick();
    const int now = GetTime().hundredths;
    if (now != previous) {
      ++changes;
      // Hundredths wrap at 100: from 98 to 3 is (3 - 98 + 100) % 100 = 5.
      const int step = (now - previous + 100) % 100;
      EXPECT_GE(step, 5);
      EXPECT_LE(step, 6);
    }
    previous = now;
  }
  // About 18.2 ticks a second make 182 in ten seconds, each 5 or 6 hundredths long.
  EXPECT_NEAR(changes, 182, 1);
  SetBackend(nullptr);
}

TEST(Devices, ExtendedKeysAreTwoCodesAndAFullBufferKeepsWholeKeys) {
  ResetDevices();
  PushExtendedKey(scan::AltLetter('q'));
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 16);
  // These are 400 codes, meant to overfill the buffer; its size is left open.
  for (int i = 0; i < 200; ++i) PushExtendedKey(scan::Down);
  int codes = 0;
  while (KeyPressed()) {
    const uint8_t first = ReadKey();
    ASSERT_EQ(first, 0);
    ASSERT_TRUE(KeyPressed()) << "half a key left in the buffer";
    ASSERT_EQ(ReadKey(), scan::Down);
    codes += 2;
  }
  EXPECT_GT(codes, 0);
}

}  // namespace
}  // namespace mirvolt
