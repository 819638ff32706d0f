// Finger events turned into one touch list a frame.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace polyx::test {
namespace {

// "finger:phase@x,y" for each touch of a frame, e.g. "0:B@1,2".
std::string Describe(const std::vector<Touch>& ts) {
  std::string out;
  for (const Touch& t : ts) {
    // The phase's integer value indexes this string, so its letters must stay in the order of the
    // enum: B for a down, M for a move, S for a held finger, E for a lift, C for a cancel.
    static const char* kPhase = "BMSEC";
    if (!out.empty()) out += " ";
    // The casts cut off any fraction, so a position of 10.7 would print as 10; the tests use whole
    // coordinates so that nothing is hidden.
    out += std::to_string(t.fingerId) + ":" + kPhase[static_cast<int>(t.phase)] + "@" +
           std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y));
  }
  return out;
}

TEST(TouchTracker, OneFingerGoesDownIsHeldMovesAndLifts) {
  TouchTracker t;
  EXPECT_EQ(Describe(t.NextFrame()), "");
  t.Down(0, {10, 20});
  EXPECT_EQ(Describe(t.NextFrame()), "0:B@10,20");
  EXPECT_TRUE(t.IsDown(0));
  EXPECT_EQ(Describe(t.NextFrame()), "0:S@10,20") << "a held finger with no news is stationary";
  EXPECT_EQ(Describe(t.NextFrame()), "0:S@10,20");
  t.Move(0, {30, 40});
  EXPECT_EQ(Describe(t.NextFrame()), "0:M@30,40");
  EXPECT_EQ(Describe(t.NextFrame()), "0:S@30,40") << "stationary where it last moved";
  t.Up(0, {31, 41});
  EXPECT_EQ(Describe(t.NextFrame()), "0:E@31,41");
  EXPECT_FALSE(t.IsDown(0));
  EXPECT_FALSE(t.Busy());
  EXPECT_EQ(Describe(t.NextFrame()), "");
}

TEST(TouchTracker, QueuedEventsOfOneFingerComeOutOneAFrame) {
  TouchTracker t;
  // All four events arrive before the first frame is taken. Each NextFrame hands out one of them,
  // so a tap shorter than a frame still shows its down and its lift, and Busy stays true until the
  // queue is empty.
  t.Down(9, {1, 1});
  t.Move(9, {2, 2});
  t.Move(9, {3, 3});
  t.Up(9, {3, 3});
  std::vector<std::string> frames;
  while (t.Busy()) frames.push_back(Describe(t.NextFrame()));
  EXPECT_EQ(frames, (std::vector<std::string>{"9:B@1,1", "9:M@2,2", "9:M@3,3", "9:E@3,3"}));
}

TEST(TouchTracker, SeveralFingersKeepTheOrderOfFirstContact) {
  TouchTracker t;
  t.Down(5, {50, 50});
  EXPECT_EQ(Describe(t.NextFrame()), "5:B@50,50");
  t.Down(2, {20, 20});
  // Finger 5 moves after finger 2 goes down, yet it is listed first, because its contact came
  // earlier.
  t.Move(5, {55, 55});
  EXPECT_EQ(Describe(t.NextFrame()), "5:M@55,55 2:B@20,20");
  t.Down(7, {70, 70});
  // The lifted finger keeps its place for the frame that reports its end and is gone from the next
  // one.
  t.Up(5, {55, 55});
  EXPECT_EQ(Describe(t.NextFrame()), "5:E@55,55 2:S@20,20 7:B@70,70");
  t.Cancel(2, {20, 20});
  EXPECT_EQ(Describe(t.NextFrame()), "2:C@20,20 7:S@70,70");
  EXPECT_EQ(Describe(t.NextFrame()), "7:S@70,70");
}

TEST(TouchTracker, EventsOfFingersThatAreNotDownAreDropped) {
  TouchTracker t;
  t.Move(3, {1, 1});
  t.Up(4, {1, 1});
  t.Stay(3, {1, 1});
  // Two frames are taken so that an event merely delayed, not dropped, would show up in the
  // second.
  EXPECT_EQ(Describe(t.NextFrame()), "");
  EXPECT_EQ(Describe(t.NextFrame()), "");
  // A second "down" of a finger already down is a move.
  t.Down(1, {5, 5});
  t.Down(1, {6, 6});
  EXPECT_EQ(Describe(t.NextFrame()), "1:B@5,5");
  EXPECT_EQ(Describe(t.NextFrame()), "1:M@6,6");
}

TEST(TouchTracker, ResetLiftsEveryFingerAndDropsPendingEvents) {
  TouchTracker t;
  t.Down(0, {1, 1});
  // Taking this frame uses up the down, so Reset meets both a held finger and a move still
  // waiting.
  t.NextFrame();
  t.Move(0, {2, 2});
  t.Reset();
  EXPECT_FALSE(t.Busy());
  EXPECT_EQ(Describe(t.NextFrame()), "");
}

}  // namespace
}  // namespace polyx::test
