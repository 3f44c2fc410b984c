// The processor's clock. The simulated processor runs flat out between its
// check-ins; at each one it is held back until real time has caught up with the
// time its work would have taken on the PC it stands for, as an emulator budgets
// its cycles. A processor that fell behind (it halted, the host was busy, the
// page was hidden) starts afresh instead of racing to catch up.
#include <atomic>

#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"

namespace pc {
namespace {

std::atomic<double> writesPerSecond{0};
double baseTime;
uint64_t workAtBase;

constexpr double kLargestLag = 0.050;

static_assert(kWorkPerCheckIn == bus::kWritesPerCheck,
              "a check-in stands for the writes between two");

}  // namespace

void setProcessorSpeed(double videoWritesPerSecond) {
  writesPerSecond.store(videoWritesPerSecond);
  baseTime = shell::secondsNow();
  workAtBase = bus::processorWork;
}

void requestQuit() {
  bus::quitRequested.store(true);
  // A halted processor wakes as on an interrupt and sees the request.
  shell::interruptTaken();
}

namespace bus {

void quitOnHostRequest() {
  quitRequested.store(false);
  internal::quitProgram();
}

void paceProcessor() {
  if (quitRequested.load(std::memory_order_relaxed)) quitOnHostRequest();
  internal::events.clockCheckIn.notify(false);
  double rate = writesPerSecond.load(std::memory_order_relaxed);
  if (rate <= 0) return;
  double now = shell::secondsNow();
  double due = baseTime + static_cast<double>(processorWork - workAtBase) / rate;
  if (now > due + kLargestLag) {
    baseTime = now;
    workAtBase = processorWork;
  } else if (due > now) {
    shell::sleepFor(due - now);
    if (quitRequested.load(std::memory_order_relaxed)) quitOnHostRequest();
  }
}

}  // namespace bus
}  // namespace pc
