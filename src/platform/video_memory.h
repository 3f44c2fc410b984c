// VideoMemory: the adapter's 64 KiB display window at segment A000h.
//
// Every target supplies the same spelling, `VideoMemory[offset] = colour;`, with a
// 16-bit offset that wraps at 65,536, and a run of writes upward from an offset,
// `auto run = VideoMemory.run(offset); run[k] = colour; run += n;`, whose offsets
// the caller keeps below 65,536. Writes only: nothing is read back. How the byte
// gets there is the target's own (a far pointer on DOS, the simulated adapter on
// the host), so the definition comes from the target's folder.
#pragma once

#include "target/video_memory.h"  // by include path: the target's own
