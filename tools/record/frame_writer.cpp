/*
 * Sends the picture on show to the PNG files, the clip and the GIF, as the options ask for each
 * frame. The first failure sticks in failed_: both animations are given up, the program is asked
 * to quit, and later calls return at once.
 */
#include "tools/record/frame_writer.h"

#include "machine/pc.h"
#include "tools/common/png_file.h"
#include "tools/common/tool_process.h"

namespace record {

namespace {
// The zoom's pace on a PC of its time (an ISA-bus VGA).
constexpr double kFramesPerSecond = 35;
}  // namespace

bool FrameWriter::writePng(uint32_t frame, const FramePicture& picture, std::string& error) {
  uint64_t bytes = 0;
  PngTarget target{options_.pngNames.path(frame), options_.force, &bytes};
  bool written = options_.indexedPng ? writeIndexedPng(target, picture.width, picture.height,
                                                       picture.pixels, picture.palette, error)
                                     : writeRgbPng(target, picture.width, picture.height,
                                                   rgbOfFrame(picture), error);
  // The counts and names below cover only pictures that were written.
  if (!written) return false;
  ++pictures_;
  pictureBytes_ += bytes;
  if (firstPicture_.empty()) firstPicture_ = target.path;
  lastPicture_ = target.path;
  return true;
}

void FrameWriter::write(uint32_t frame) {
  if (failed_) return;
  const RecordOptions& o = options_;
  const bool inRange = o.inRange(frame);
  // Frames listed singly get a PNG even outside the range; the GIF and the clip take the range
  // alone.
  const bool png = !o.out.empty() && (inRange || o.frames.count(frame) != 0);
  const bool gif = !o.gifPath.empty() && inRange;
  const bool video = !o.videoPath.empty() && inRange;
  if (!png && !gif && !video) return;
  const pc::GraphicsPicture shown = pc::graphicsPicture();
  std::string error;
  // The clip has its own fixed size, so it can't share the picture made below at o.size.
  if (video) failed_ = !video_.add(framePicture(shown, ClipSettings::kFrameSize), error);
  if (!failed_ && (png || gif)) {
    FramePicture picture = framePicture(shown, o.size);
    failed_ = png && !writePng(frame, picture, error);
    // The GIF comes last because it takes the picture by move. With step 2 the rate is 17.5, and
    // the third frame (index 2) lasts 17 - 11 = 6 centiseconds.
    if (!failed_ && gif)
      failed_ = !gif_.add(std::move(picture),
                          frameDelay((frame - o.from) / o.step, kFramesPerSecond / o.step), error);
  }
  if (failed_) {
    progress_.end();
    tool::printMessage("%s\n", error.c_str());
    gif_.abandon();
    video_.abandon();
    pc::requestQuit();
    return;
  }
  if (inRange || !o.ranged) progress_.advance();
}

}  // namespace record
