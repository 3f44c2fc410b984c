// The state that the program's inline accessors reach (machine/bus.h).
#include "machine/bus.h"

namespace pc::bus {

alignas(64) std::atomic<uint8_t> videoBytes[65536];
uint64_t processorWork;
uint16_t watchedFirst;
uint32_t watchedCount;
thread_local bool onProgramThread;
std::atomic<bool> quitRequested;

}  // namespace pc::bus
