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
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shells/host/argument_hints.h"
#include "tools/common/tool_process.h"
#include "tools/record/frame_writer.h"
#include "tools/record/gif_file.h"
#include "tools/record/progress_bar.h"
#include "tools/record/record_options.h"
#include "tools/record/record_report.h"
#include "tools/record/record_targets.h"
#include "tools/record/video_clip.h"
#include "tools/record/zoom_session.h"

int main(int argc, char** argv) {
  tool::prepareProcess("vistador-record");
  RecordOptions options;
  if (int status = parseRecordOptions(argc, argv, options); status >= 0) return status;

  std::string error;
  auto cannotWrite = [&] {
    std::fprintf(stderr, "vistador-record: %s\n", error.c_str());
    return kCannotWrite;
  };
  if (!checkRecordTargets(options, error)) return cannotWrite();
  GifAnimation gif;
  if (!options.gifPath.empty() &&
      !gif.open(options.gifPath, options.size.width(), options.size.height(), options.jobs, error))
    return cannotWrite();
  VideoClip video;
  if (!options.videoPath.empty() && !video.open(options.videoPath, options.clip, error))
    return cannotWrite();

  ProgressBar progress(options.framesExported(), ::isatty(2) == 1);
  FrameWriter writer(options, gif, video, progress);
  ZoomSession session;
  session.frames = options.frames;
  if (options.ranged) {
    session.rangeFirst = options.from;
    session.rangeLast = options.to;
  }
  session.onFrame = [&](uint32_t frame) { writer.write(frame); };
  int status = session.run(options.arguments);
  progress.end();
  status = finishRecording(options, session, writer, gif, video, status);
  // The files were not found: maybe the name was typed otherwise than meant.
  if (!session.hookInstalled)
    std::fputs(host::baseNameHint("vistador-record", options.arguments).c_str(), stderr);
  return status;
}
