// The processor's clock. The simulated processor runs flat out between its
// check-ins; at each one it is held back until real time has caught up with the
// time its work would have taken on the PC it stands for, as an emulator budgets
// its cycles. A processor that fell behind (it halted, or the host was busy)
// starts afresh instead of racing to catch up.
#include <chrono>
#include <thread>

#include "app/program_flow.h"
#include "pc.h"
#include "target/machine_core.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<double> writesPerSecond{0};
Clock::time_point baseTime;
uint64_t workAtBase;

constexpr auto kLargestLag = std::chrono::milliseconds(50);

}  // namespace

void setProcessorSpeed(double videoWritesPerSecond) {
  writesPerSecond.store(videoWritesPerSecond);
  baseTime = Clock::now();
  workAtBase = core::processorWork;
}

void requestQuit() {
  core::quitRequested.store(true);
  // A halted processor wakes within its halt's time limit and sees the request.
}

namespace core {

std::atomic<bool> quitRequested;

void quitOnHostRequest() {
  quitRequested.store(false);
  endProgramNow();
}

void paceProcessor() {
  if (quitRequested.load(std::memory_order_relaxed)) quitOnHostRequest();
  if (auto& observer = observers().clockCheckIn) observer(false);
  double rate = writesPerSecond.load(std::memory_order_relaxed);
  if (rate <= 0) return;
  auto now = Clock::now();
  auto due = baseTime + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>((processorWork - workAtBase) / rate));
  if (now > due + kLargestLag) {
    baseTime = now;
    workAtBase = processorWork;
  } else if (due > now) {
    std::this_thread::sleep_until(due);
  }
}

}  // namespace core
}  // namespace pc
