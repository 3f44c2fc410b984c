// How many of the GIF's jobs the memory holds: each job compresses a frame of
// its own in memory, and the jobs' queue holds two frames for each, so a job
// takes several times a frame's pixels (measured: 46 MB at 2560 x 3200, 25 MB at
// 2560 x 1920). Cores alone would let -j 256 at --scale 8 ask for 12 GB.
#pragma once

#include <cstdint>
#include <string>

namespace record {

// The memory one GIF job takes at width x height, with its thread's stack.
uint64_t gifJobBytes(int width, int height);

// The memory the run may take: what the system has free (MemAvailable) or the
// address space limit (ulimit -v) left, whichever is less; 0 when neither is
// known.
uint64_t memoryForJobs();

// `jobs`, or fewer so that jobs of `bytesPerJob` each take at most half of
// `memory` (0: no bound); at least 1.
unsigned jobsWithin(unsigned jobs, uint64_t bytesPerJob, uint64_t memory);

}  // namespace record
