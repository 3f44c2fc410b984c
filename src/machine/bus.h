// What the program's inline accessors reach inside the simulated PC: display
// memory, the processor's clock and its idle detection. The state is defined in
// bus.cpp.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc::bus {

// The 64 KiB of display memory at A000h. Atomic bytes, so that a monitor reading
// the memory on show from another thread sees old or new values, never a race.
// Aligned so that a run of writes can store eight bytes at once, atomically too.
alignas(64) extern std::atomic<uint8_t> videoBytes[65536];

// Work done by the program's processor (display memory writes so far); plain,
// since only the program's thread writes it.
extern uint64_t processorWork;

// The offsets that pc::onVideoWrite's subscribers watch lie in watchedFirst ..
// watchedFirst + watchedCount - 1, none for a count of 0. A write in there goes
// to videoWatchHit with the run it belongs to, which calls the subscribers whose
// offset the run holds.
extern uint16_t watchedFirst;
extern uint32_t watchedCount;
void videoWatchHit(uint16_t first, uint32_t count);

// True on the thread that runs the program.
extern thread_local bool onProgramThread;

// The processor's clock: after each 4096 display memory writes (at the end of the
// write or run of writes that completes them) the processor checks in with the
// machine, which holds it back to the speed of a PC of its time when pacing is
// on, and ends the program when the host asked it to quit.
void paceProcessor();
constexpr uint64_t kWritesPerCheck = 4096;

// Set when the host wants the program to end (its window closed, a signal).
extern std::atomic<bool> quitRequested;
[[noreturn]] void quitOnHostRequest();

// A poll of interrupt-shared memory with no other work since the last ones: the
// program waits for a key. After a run of such polls the processor halts until the
// next interrupt, as an emulator does, instead of spinning a host core.
void haltUntilInterrupt();

inline void notePoll() {
  thread_local uint64_t workAtLastPoll = 0;
  thread_local uint32_t idlePolls = 0;
  if (!onProgramThread) return;
  if (quitRequested.load(std::memory_order_relaxed)) [[unlikely]]
    quitOnHostRequest();
  if (processorWork != workAtLastPoll) {
    workAtLastPoll = processorWork;
    idlePolls = 0;
    return;
  }
  if (++idlePolls >= 4096) {
    idlePolls = 0;
    haltUntilInterrupt();
  }
}

inline void writeVideo(uint16_t offset, uint8_t colour) {
  videoBytes[offset].store(colour, std::memory_order_relaxed);
  if (++processorWork % kWritesPerCheck == 0) [[unlikely]]
    paceProcessor();
  if (static_cast<uint16_t>(offset - watchedFirst) < watchedCount) [[unlikely]]
    videoWatchHit(offset, 1);
}

// The work of `count` writes just made to offsets first..first + count - 1 (no
// wrap), counted as one: the clock and the watched offsets see the run at its end.
inline void countVideoRun(uint16_t first, uint16_t count) {
  uint64_t before = processorWork;
  processorWork += count;
  if (before / kWritesPerCheck != processorWork / kWritesPerCheck) [[unlikely]]
    paceProcessor();
  if (first < watchedFirst + watchedCount && watchedFirst < first + count) [[unlikely]]
    videoWatchHit(first, count);
}

}  // namespace pc::bus
