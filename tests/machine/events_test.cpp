// The machine's events as its clients hold them: any number of subscribers of one
// event each see it, in the order they subscribed, and a dropped subscription's
// call is never made again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "machine/bus.h"
#include "machine/pc.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/support/captured_output.h"

namespace {

struct EventCase {
  const char* event;
  std::function<pc::Subscription(std::function<void()>)> subscribe;
  std::function<void()> cause;  // the event, once
};

const EventCase kEvents[] = {
    {"console write",
     [](auto call) { return pc::onConsoleWrite([call](std::string_view) { call(); }); },
     [] { writeStandardOutput("A\r\n", 3); }},
    {"video mode", [](auto call) { return pc::onVideoMode([call](uint8_t) { call(); }); },
     [] { setVideoMode(kTextMode); }},
    {"port write", [](auto call) { return pc::onPortWrite([call](uint16_t, uint8_t) { call(); }); },
     [] { outPort(0x3C8, 0x10); }},
    {"vector set", [](auto call) { return pc::onVectorSet([call](uint8_t) { call(); }); },
     [] {
       setInterruptVector(0x60, InterruptVector{0x1234, 0x5678});
     }},
    {"video write", [](auto call) { return pc::onVideoWrite(1000, call); },
     [] { VideoMemory[1000] = 7; }},
    {"clock check-in", [](auto call) { return pc::onClockCheckIn([call](bool) { call(); }); },
     [] {
       for (uint64_t k = 0; k < pc::kWorkPerCheckIn; ++k) VideoMemory[static_cast<uint16_t>(k)] = 1;
     }},
};

TEST(Events, EverySubscriberSeesTheEventUntilItsSubscriptionIsDropped) {
  for (const EventCase& e : kEvents) {
    SCOPED_TRACE(e.event);
    test::CapturedOutput output;
    pc::powerOn();
    pc::setStandardOutput(output.descriptor());
    std::string trace;
    auto mark = [&trace](char name) { return [&trace, name] { trace += name; }; };

    pc::Subscription a = e.subscribe(mark('a'));
    pc::Subscription b = e.subscribe(mark('b'));
    e.cause();
    EXPECT_EQ(trace, "ab");  // both, in the order they subscribed

    a.drop();
    e.cause();
    EXPECT_EQ(trace, "abb");
    EXPECT_FALSE(a.active());

    // The call goes with its subscription: moved, it is still made once.
    pc::Subscription c = std::move(b);
    e.cause();
    EXPECT_EQ(trace, "abbb");

    {
      pc::Subscription d = e.subscribe(mark('d'));
      e.cause();
      EXPECT_EQ(trace, "abbbbd");
    }  // d's end drops it
    e.cause();
    EXPECT_EQ(trace, "abbbbdb");

    c = e.subscribe(mark('e'));  // assigned over: b's call goes
    e.cause();
    EXPECT_EQ(trace, "abbbbdbe");
    c = pc::Subscription{};
    e.cause();
    EXPECT_EQ(trace, "abbbbdbe");
  }
}

// Each watcher of display memory sees the writes to its own offset, whichever
// others are watched beside it; a run of writes is seen once, at its end.
TEST(Events, VideoWritesGoToTheWatchersOfTheirOffset) {
  pc::powerOn();
  std::string trace;
  auto mark = [&trace](char name) { return [&trace, name] { trace += name; }; };
  pc::Subscription low = pc::onVideoWrite(100, mark('l'));
  pc::Subscription high = pc::onVideoWrite(300, mark('h'));
  pc::Subscription alsoLow = pc::onVideoWrite(100, mark('L'));

  struct Case {
    const char* what;
    uint16_t first, count;
    const char* seen;
  };
  const Case cases[] = {
      {"the low offset", 100, 1, "lL"},
      {"the high offset", 300, 1, "h"},
      {"between the two", 200, 1, ""},
      {"below both", 99, 1, ""},
      {"above both", 301, 1, ""},
      {"a run over both", 96, 208, "lhL"},
      {"a run that ends before the high offset", 296, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace.clear();
    if (c.count == 1)
      VideoMemory[c.first] = 1;
    else
      pc::bus::countVideoRun(c.first, c.count);  // as a zoom row's words end
    EXPECT_EQ(trace, c.seen);
  }

  low.drop();
  alsoLow.drop();
  trace.clear();
  VideoMemory[100] = 1;
  VideoMemory[300] = 1;
  EXPECT_EQ(trace, "h");
  high.drop();
  VideoMemory[300] = 1;
  EXPECT_EQ(trace, "h");
}

}  // namespace
