// SharedByte: a byte that the main flow and an interrupt handler both touch.
//
// A load or store is one indivisible byte access that is never merged with or
// hoisted out of a loop, so a wait loop sees the handler's write. The target
// supplies the definition (a volatile byte on DOS, an atomic byte on the host).
#pragma once

#include "target/shared_byte.h"  // by include path: the target's own
