// vistador-record: runs the program headless on the simulated PC and saves frames
// of its zoom as PNG pictures, as one animated GIF or as a video clip.
//
//   vistador-record [ARGUMENT...] [--frame N]... [--from N --to M]
//                   [--step K] [--out PREFIX [--png]] [--gif FILE] [--scale K] [--aspect]
//                   [--video FILE [--video-scale K] [--crf N | --lossless]]
//                   [--force] [--jobs N]
//
// The arguments are the program's own command line (normally one base name). The
// program's standard output passes through unchanged and the tool exits with the
// program's status; the tool's own messages go to standard error.
#include "tools/common/tool_process.h"
#include "tools/record/record_run.h"

int main(int argc, char** argv) {
  tool::prepareProcess("vistador-record");
  return tool::runWithinResources(record::runRecorder, argc, argv);
}
