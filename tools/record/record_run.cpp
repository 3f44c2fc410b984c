/*
 * Takes a recording from its command line to its exit status. Whatever can refuse the run comes
 * before the program starts: the options, clashing names, the targets, then opening the GIF and
 * the clip. The session then runs the program and hands frames to the writer through onFrame, and
 * finishRecording turns the result into the status.
 */
#include "tools/record/record_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shells/host/argument_hints.h"
#include "shells/host/exit_statuses.h"
#include "tools/common/tool_process.h"
#include "tools/record/frame_writer.h"
#include "tools/record/gif_file.h"
#include "tools/record/progress_bar.h"
#include "tools/record/record_options.h"
#include "tools/record/record_report.h"
#include "tools/record/record_targets.h"
#include "tools/record/video_clip.h"
#include "tools/record/zoom_session.h"

namespace record {

int runRecorder(int argc, char** argv) {
  RecordOptions options;
  // Only a negative result goes on; 0 also ends the run here.
  if (int status = parseRecordOptions(argc, argv, options); status >= 0) return status;

  std::string error;
  // Holds error by reference, so it prints what the latest failed call put there.
  auto cannotWrite = [&] {
    tool::printMessage("%s\n", error.c_str());
    return host::kCannotWrite;
  };
  if (outputsShareAName(options, error)) return tool::usageError(error.c_str(), kRecordSynopsis);
  if (!checkRecordTargets(options, error)) return cannotWrite();
  GifAnimation gif;
  if (!options.gifPath.empty() &&
      !gif.open(options.gifPath, options.size.width(), options.size.height(), options.jobs, error))
    return cannotWrite();
  VideoClip video;
  if (!options.videoPath.empty() && !video.open(options.videoPath, options.clip, error))
    return cannotWrite();

  ProgressBar progress(options.framesExported(), ::isatty(2) == 1 && !options.quiet);
  FrameWriter writer(options, gif, video, progress);
  ZoomSession session;
  // The program's text goes nowhere on a quiet run: it still writes every byte.
  const int nowhere = options.copiesConsole() ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!options.copiesConsole()) session.standardOutput = nowhere;
  session.frames = options.frames;
  // The session learns only the range's two ends; the step is not passed to it.
  if (options.ranged) {
    session.rangeFirst = options.from;
    session.rangeLast = options.to;
  }
  session.onFrame = [&](uint32_t frame) { writer.write(frame); };
  int status = session.run(options.arguments);
  // The program's output goes to this descriptor during the run, so it is closed only afterwards;
  // -1 means there is nothing to close.
  if (nowhere >= 0) ::close(nowhere);
  // The bar ends before finishRecording puts its messages on standard error.
  progress.end();
  status = finishRecording(options, session, writer, gif, video, status);
  // The files were not found: maybe the name was typed otherwise than meant.
  if (!session.hookInstalled)
    std::fputs(host::baseNameHint(tool::name(), options.arguments).c_str(), stderr);
  return status;
}

}  // namespace record
