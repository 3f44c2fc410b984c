// Vistador as the simulated PC runs it: what a shell, a tool or a test hands to
// pc::runProgram.
#pragma once

#include "machine/pc.h"

namespace pc_target {
extern const pc::Program kVistador;
}
