// vistador-convert's run from its command line to its status, for its main and
// for a fuzz target that gives it any command line.
#pragma once

// The whole run after tool::prepareProcess: the status to exit with.
int runConverter(int argc, char** argv);
