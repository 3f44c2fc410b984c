// vistador-record's run from its command line to its status, for its main and
// for a fuzz target that gives it any command line.
#pragma once

namespace record {

// The whole run after tool::prepareProcess: the status to exit with.
int runRecorder(int argc, char** argv);

}  // namespace record
