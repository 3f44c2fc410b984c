// The machine's events (pc.h) and their subscriptions.
#include <utility>

#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/pc.h"

namespace pc {

namespace internal {
// Constant initialization makes the empty lists ready before any static object's constructor runs,
// so such a constructor may already subscribe.
constinit Events events;
}

namespace {

// The subscribers of onVideoWrite, each with the offset it watches.
struct VideoWatcher : SubscriberLink {
  uint16_t offset;
  std::function<void()> call;
};
SubscriberLink videoWatchers;

// The bus watches the offsets from the lowest watched to the highest.
void watchSubscribedOffsets() {
  // Starting at the opposite extremes lets the first watcher set both bounds. Offsets 10 and 14
  // give first 10 and count 5, so the range also covers 11 to 13, which videoWatchHit sorts out.
  uint32_t lowest = 0xFFFF, highest = 0;
  bool any = false;
  for (SubscriberLink* link = videoWatchers.next; link != nullptr; link = link->next) {
    uint16_t offset = static_cast<VideoWatcher*>(link)->offset;
    lowest = offset < lowest ? offset : lowest;
    highest = offset > highest ? offset : highest;
    any = true;
  }
  bus::watchedFirst = static_cast<uint16_t>(any ? lowest : 0);
  // The sum is 32 bits wide: offsets 0 and FFFFh together give 65536, which 16 bits would turn
  // into 0, the count for no watchers.
  bus::watchedCount = any ? highest - lowest + 1 : 0;
}

void releaseVideoWatcher(SubscriberLink* link) {
  // The node must leave the list before the offsets are scanned again, or its own would still
  // stretch the range.
  internal::unlink(link);
  delete static_cast<VideoWatcher*>(link);
  watchSubscribedOffsets();
}

}  // namespace

namespace bus {

void videoWatchHit(uint16_t first, uint32_t count) {
  for (SubscriberLink* link = videoWatchers.next; link != nullptr; link = link->next) {
    auto* watcher = static_cast<VideoWatcher*>(link);
    // The subtraction wraps at 64 KiB: a run of 4 from FFFEh reaches offset 1, since 1 - FFFEh is
    // 3 in 16 bits, below 4.
    if (static_cast<uint16_t>(watcher->offset - first) < count) watcher->call();
  }
}

}  // namespace bus

Subscription onConsoleWrite(std::function<void(std::string_view bytes)> call) {
  return internal::events.consoleWrite.subscribe(std::move(call));
}

Subscription onVideoMode(std::function<void(uint8_t mode)> call) {
  return internal::events.videoMode.subscribe(std::move(call));
}

Subscription onPortWrite(std::function<void(uint16_t port, uint8_t value)> call) {
  return internal::events.portWrite.subscribe(std::move(call));
}

Subscription onVectorSet(std::function<void(uint8_t number)> call) {
  return internal::events.vectorSet.subscribe(std::move(call));
}

Subscription onVideoWrite(uint16_t offset, std::function<void()> call) {
  auto* watcher = new VideoWatcher;
  watcher->release = releaseVideoWatcher;
  watcher->offset = offset;
  watcher->call = std::move(call);
  internal::appendLink(videoWatchers, watcher);
  watchSubscribedOffsets();
  return Subscription(watcher);
}

Subscription onClockCheckIn(std::function<void(bool halted)> call) {
  return internal::events.clockCheckIn.subscribe(std::move(call));
}

}  // namespace pc
