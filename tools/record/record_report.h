// The end of a recording: what it says on standard error and the status it ends
// with.
#pragma once

#include "tools/record/frame_writer.h"
#include "tools/record/gif_file.h"
#include "tools/record/record_options.h"
#include "tools/record/video_clip.h"
#include "tools/record/zoom_session.h"

namespace record {

// The status of a run that ended before every frame asked for was drawn; the
// tool's others are the host's (shells/host/exit_statuses.h), the rest the
// program's.
inline constexpr int kNotAllDrawn = 1;

// After the run that ended with `status`: finishes the GIF and the clip when every
// frame asked for was drawn (gives them up otherwise), says what was written or
// what is missing, and returns the tool's status.
int finishRecording(const RecordOptions& options, const ZoomSession& session,
                    const FrameWriter& writer, GifAnimation& gif, VideoClip& video, int status);

}  // namespace record
