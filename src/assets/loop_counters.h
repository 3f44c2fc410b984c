// The counters of the loader and preview loops: program-wide, shared by loops
// that never run at once.
#pragma once

#include <cstdint>

extern uint16_t loopI;
extern uint16_t loopJ;
