#pragma once

// Puts every program-wide variable back to zero, as a fresh load of the program
// finds it. DOS gives a loaded program zeroed memory; a host that runs the program
// more than once in one process calls this before each run.
void resetProgramState();
