// The fatal I/O stop.
//
// Every file operation and console line is tested at once; a failure ends the
// program with "Runtime error NNN at SSSS:OOOO." and the error number as exit
// status. The place is the target's to give (failurePlace): on the host the module
// (segment) and the operation (offset) that failed, so a maintainer can tell a
// picture read from a palette close:
//
//   0001 program flow     0010 console line
//   0002 picture loader   0020 open  0030 position  0040 size  0050 read  0060 close
//   0003 palette loader   0020 open                            0050 read  0060 close
#pragma once

#include <cstdint>

enum class IoSite : uint32_t {
  ConsoleLine = 0x0001'0010,
  ImageOpen = 0x0002'0020,
  ImageSeek = 0x0002'0030,
  ImageSize = 0x0002'0040,
  ImageRead = 0x0002'0050,
  ImageClose = 0x0002'0060,
  PaletteOpen = 0x0003'0020,
  PaletteRead = 0x0003'0050,
  PaletteClose = 0x0003'0060,
};

// Returns only when `error` is 0.
inline void checkIo(uint16_t error, IoSite site);

// Not inlined, so that its return address is the failing call's own place.
[[noreturn]] __attribute__((noinline)) void stopOnIoError(uint16_t error, IoSite site);

inline void checkIo(uint16_t error, IoSite site) {
  if (error != 0) stopOnIoError(error, site);
}
