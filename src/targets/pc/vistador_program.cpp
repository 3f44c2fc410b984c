/*
 * Bundles the program's run, reset and early-end functions for pc::runProgram.
 */
#include "targets/pc/vistador_program.h"

#include "app/program_flow.h"
#include "app/program_state.h"

namespace pc_target {

const pc::Program kVistador{vistadorMain, resetProgramState, endProgramNow};

}  // namespace pc_target
