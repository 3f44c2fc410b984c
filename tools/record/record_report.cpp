/*
 * Settles a recording once the program has ended: judges whether the frames asked for were drawn,
 * completes or drops the GIF and the clip accordingly, reports the outcome and picks the exit
 * status. finishRecording makes the decisions from the session's zoomStarted, framesDrawn and
 * gaveUp, and the helpers above it only read their arguments.
 */
#include "tools/record/record_report.h"

#include <cstdio>
#include <string>

#include "shells/host/exit_statuses.h"
#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/tool_process.h"

namespace record {

namespace {

std::string megabytes(uint64_t bytes) {
  char text[32];
  if (bytes >= 100'000)
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  return text;
}

// With no frame asked for, a run that never reaches the zoom has missed nothing.
bool everyFrameDrawn(const RecordOptions& o, const ZoomSession& session) {
  // zoomStarted has to be tested apart from the counts: with frame 0 asked for and framesDrawn
  // still 0, the comparison below would hold without a zoom.
  bool drawn = session.zoomStarted || (o.frames.empty() && !o.ranged);
  for (uint32_t frame : o.frames) drawn = drawn && frame <= session.framesDrawn;
  if (o.ranged) drawn = drawn && o.to <= session.framesDrawn;
  return drawn;
}

// These tests mirror everyFrameDrawn's, so a false there gives at least one line here; change both
// together. With frames 5 and 90 asked for and framesDrawn at 40, only 90 is named.
void reportMissing(const RecordOptions& o, const ZoomSession& session) {
  for (uint32_t frame : o.frames)
    if (frame > session.framesDrawn || !session.zoomStarted)
      tool::printMessage("frame %u was not drawn: the program ended before it\n", frame);
  if (o.ranged && (o.to > session.framesDrawn || !session.zoomStarted))
    tool::printMessage("frames %u to %u were not all drawn: the program ended before\n", o.from,
                       o.to);
}

void reportWritten(const RecordOptions& o, const FrameWriter& writer, const GifAnimation& gif,
                   const VideoClip& video) {
  if (!o.gifPath.empty())
    tool::printMessage("wrote %s: %llu frames, %s\n", tool::outputName(o.gifPath).c_str(),
                       static_cast<unsigned long long>(gif.framesAdded()),
                       megabytes(gif.bytesWritten()).c_str());
  if (!o.videoPath.empty())
    tool::printMessage("wrote %s: %llu frames, %s\n", tool::outputName(o.videoPath).c_str(),
                       static_cast<unsigned long long>(video.framesAdded()),
                       megabytes(video.bytesWritten()).c_str());
  // With no picture written, as when only a GIF was asked for, neither branch prints.
  if (writer.picturesWritten() == 1)
    tool::printMessage("wrote %s: %s\n", tool::outputName(writer.firstPicture()).c_str(),
                       megabytes(writer.pictureBytes()).c_str());
  else if (writer.picturesWritten() > 1)
    tool::printMessage("wrote %llu pictures, %s ... %s: %s\n",
                       static_cast<unsigned long long>(writer.picturesWritten()),
                       tool::outputName(writer.firstPicture()).c_str(),
                       tool::outputName(writer.lastPicture()).c_str(),
                       megabytes(writer.pictureBytes()).c_str());
}

}  // namespace

// Statuses have an order: kCannotWrite returns at once, kProgramHung replaces the program's own
// status, and kNotAllDrawn and kOutputLost only replace a 0.
int finishRecording(const RecordOptions& o, const ZoomSession& session, const FrameWriter& writer,
                    GifAnimation& gif, VideoClip& video, int status) {
  if (writer.failed()) return host::kCannotWrite;
  const bool allDrawn = everyFrameDrawn(o, session);
  if (session.gaveUp) {
    tool::printMessage(allDrawn ? "the program did not end within %.0f seconds of the PC's time "
                                  "after the last frame: stopped it\n"
                                : "no frame came within %.0f seconds of the PC's time: the "
                                  "program stopped drawing; gave up\n",
                       session.patience);
  }
  if (!allDrawn) {
    gif.abandon();
    video.abandon();
    reportMissing(o, session);
    if (session.gaveUp) status = host::kProgramHung;
    // A program that ended with, say, 3 keeps its 3, though frames are missing.
    if (status == 0) status = kNotAllDrawn;
  } else {
    std::string error;
    // An empty path skips its output, which was never opened: VideoClip::finish fails on a clip
    // that is not open. The GIF goes first, so when it fails the clip is left unfinished and its
    // destructor abandons it.
    if ((!o.gifPath.empty() && !gif.finish(o.force, error)) ||
        (!o.videoPath.empty() && !video.finish(o.force, error))) {
      tool::printMessage("%s\n", error.c_str());
      return host::kCannotWrite;
    }
    if (!o.quiet) reportWritten(o, writer, gif, video);
    if (session.gaveUp) status = host::kProgramHung;
  }
  if (!tool::standardStreamsWritten() && status == 0) status = host::kOutputLost;
  return status;
}

}  // namespace record
