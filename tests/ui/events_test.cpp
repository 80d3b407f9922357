/*
 * Drives the event code with scripted input on a headless backend and reads the outcome back from
 * the shared Event record. Tests that need input call Start with a script, then WaitEvent or one
 * of the timed waits, which use the script up as they run. The hit tests need no script: they fill
 * in Event by hand and call HitTest directly. Waits are measured as the difference between two
 * NowMs readings.
 */
#include "ui/events.h"

#include <gtest/gtest.h>

#include "platform/devices.h"
#include "platform/headless_backend.h"
#include "ui_test_support.h"

namespace mirvolt {
namespace {

class EventsTest : public ::testing::Test {
 protected:
  // May be called more than once in a test. Assigning backend_ destroys the previous backend while
  // it is still installed, so SetBackend has to follow at once, before the resets.
  void Start(std::vector<ScriptStep> script) {
    backend_ = std::make_unique<HeadlessBackend>(std::move(script));
    SetBackend(backend_.get());
    ResetDevices();
    ResetEventState();
  }
  // Takes the raw pointer out before the fixture destroys backend_, so that no dangling backend
  // stays installed.
  void TearDown() override { SetBackend(nullptr); }
  std::unique_ptr<HeadlessBackend> backend_;
};

using ui_test::Join;

TEST_F(EventsTest, HitTestIsStrictAtEveryEdge) {
  // Both edges are outside. With origin 350 and width 15, x hits from 351 to 364, while 350 and
  // 365 miss. Region 19 starts at (550, 378), so 550 + 74 = 624 is its first column outside.
  struct Case {
    int region, width, height, x, y;
    bool hit;
  } cases[] = {
      // Region 5 lies at (350, 310), tested 15 x 15.
      {5, 15, 15, 351, 311, true},  {5, 15, 15, 364, 324, true},  {5, 15, 15, 350, 311, false},
      {5, 15, 15, 351, 310, false}, {5, 15, 15, 365, 311, false}, {5, 15, 15, 351, 325, false},
      // The menu bar: (0, 0) 639 x 19.
      {0, 639, 19, 1, 1, true},     {0, 639, 19, 0, 5, false},    {0, 639, 19, 5, 0, false},
      {0, 639, 19, 5, 19, false},   {0, 639, 19, 638, 18, true},  {0, 639, 19, 639, 5, false},
      // A negative pointer coordinate never hits.
      {0, 639, 19, -5, 5, false},   {19, 74, 71, 623, 448, true}, {19, 74, 71, 624, 448, false},
  };
  for (const auto& c : cases) {
    Event.MouseEvent = 1;
    Event.MouseX = static_cast<int16_t>(c.x);
    Event.MouseY = static_cast<int16_t>(c.y);
    EXPECT_EQ(HitTest(c.region, static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height)),
              c.hit)
        << "region " << c.region << " at (" << c.x << ", " << c.y << ")";
  }
  // After a key event nothing is hit, wherever the pointer rests.
  Event.MouseEvent = 0;
  // The point that hit in the first case, so only the MouseEvent flag can turn it into a miss.
  Event.MouseX = 351;
  Event.MouseY = 311;
  EXPECT_FALSE(HitTest(5, 15, 15));
}

TEST_F(EventsTest, HitRegionTableHoldsAllTwentyOrigins) {
  // Fatal on purpose: the indexing below, up to 19, would run past a shorter table.
  ASSERT_EQ(HitRegionTable.size(), 20u);
  EXPECT_EQ(HitRegionTable[1].x, 130);
  EXPECT_EQ(HitRegionTable[1].y, 98);
  EXPECT_EQ(HitRegionTable[6].x, 50);
  EXPECT_EQ(HitRegionTable[13].x, 425);
  EXPECT_EQ(HitRegionTable[18].y, 96);
  EXPECT_EQ(HitRegionTable[19].x, 550);
  EXPECT_EQ(HitRegionTable[19].y, 378);
}

TEST_F(EventsTest, ExtendedKeysArriveAsTheirScanCodes) {
  Start({step::Extended(KeyDown), step::Key('P'), step::Extended(KeyAltQ), step::Key(16)});
  // The character 'P' gives the same LastKey as Down, and character 16 the same as Alt+Q, so
  // LastKey alone cannot tell the pairs apart.
  const uint8_t expected[] = {KeyDown, KeyDown, KeyAltQ, KeyAltQ};
  for (const uint8_t code : expected) {
    WaitEvent();
    EXPECT_EQ(Event.LastKey, code);
    EXPECT_EQ(Event.MouseEvent, 0);
  }
}

TEST_F(EventsTest, HeldButtonReportsTheReleasePosition) {
  Start({step::Press(10, 10), step::Move(50, 60), step::Pause(300), step::Release(100, 120)});
  WaitEvent();
  EXPECT_EQ(Event.MouseEvent, 1);
  EXPECT_EQ(Event.LastKey, KeyClick);
  EXPECT_EQ(Event.MouseX, 100);
  EXPECT_EQ(Event.MouseY, 120);
  EXPECT_TRUE(backend_->ScriptDone());
}

TEST_F(EventsTest, KeyWaitingWhenTheButtonGoesDownWinsButWaitsForTheRelease) {
  Start({step::Pause(200), step::Release(20, 30)});
  PushKeyCodes('a');
  // The key is queued before the button goes down. The script holds only the release, so this call
  // supplies the press.
  FeedMouse(10, 10, true);
  WaitEvent();
  EXPECT_EQ(Event.MouseEvent, 0);
  EXPECT_EQ(Event.LastKey, 'a');
  EXPECT_EQ(Event.MouseX, 20);
  EXPECT_EQ(Event.MouseY, 30);
  EXPECT_TRUE(backend_->ScriptDone());
  EXPECT_FALSE(KeyPressed());
}

TEST_F(EventsTest, KeyPressedWhileTheButtonIsHeldStaysForTheNextCall) {
  Start({step::Press(5, 5), step::Key('x'), step::Release(6, 6)});
  WaitEvent();
  EXPECT_EQ(Event.MouseEvent, 1);
  EXPECT_EQ(Event.MouseX, 6);
  WaitEvent();
  EXPECT_EQ(Event.MouseEvent, 0);
  EXPECT_EQ(Event.LastKey, 'x');
}

TEST_F(EventsTest, WaitSecondsFourLastsMoreThanTwoAndAtMostThreeSeconds) {
  // Started at different points within a second of the clock.
  for (const int offset_ms : {0, 1, 250, 500, 999}) {
    Start({});
    CurrentBackend().WaitForInput(offset_ms);
    const int64_t start = NowMs();
    WaitSeconds(4);
    const int64_t lasted = NowMs() - start;
    // A wait ending on the third change of second would last 3000 ms when begun right on a change
    // and 2001 ms when begun 999 ms later, hence a strict lower bound.
    EXPECT_GT(lasted, 2000) << "started at " << offset_ms;
    EXPECT_LE(lasted, 3000) << "started at " << offset_ms;
  }
}

TEST_F(EventsTest, WaitTicksFourLastsThreeClockTicks) {
  Start({});
  const int64_t start = NowMs();
  WaitTicks(4);
  const int64_t lasted = NowMs() - start;
  // With ticks of about 55 ms, three take at most 165 ms; a start just before a tick leaves little
  // more than two, 110 ms.
  EXPECT_GE(lasted, 110);
  EXPECT_LE(lasted, 165);
}

TEST_F(EventsTest, AWaitingKeyEndsATimedWaitAtOnceAndIsConsumed) {
  Start({});
  PushExtendedKey(KeyHome);  // typed before the wait starts
  const int64_t start = NowMs();
  WaitSeconds(4);
  EXPECT_EQ(NowMs(), start);
  EXPECT_EQ(Event.LastKey, KeyHome);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(EventsTest, AKeyDuringATimedWaitEndsItButAClickDoesNot) {
  Start(Join({step::Click(10, 10), {step::Pause(1500), step::Key('k')}}));
  const int64_t start = NowMs();
  WaitSeconds(4);
  // Exactly the script's pause, so the click neither ended the wait nor added time to it.
  EXPECT_EQ(NowMs() - start, 1500);
  EXPECT_EQ(Event.LastKey, 'k');
  EXPECT_EQ(Event.MouseEvent, 0);  // the click did not make an event
}

}  // namespace
}  // namespace mirvolt
