// What the page's recording worker calls: one run of the program on a freshly
// powered-on PC, unthrottled, that the recorder's own session drives (Space once
// the intro is written, Esc after the last frame), each frame of the zoom from
// frame 1 on put into a GIF by the recorder's own writer as it is drawn, as
// `vistador-record BASE --from 1 --to N --gif FILE --scale K` makes it; or each
// frame of the recorder's clip handed to the worker's encoder. The program
// leaves through the worker's leave, which ends the call; the worker then asks
// for the GIF.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "shells/page/clip_frame.h"
#include "shells/page/record_imports.h"
#include "tools/record/frame_picture.h"
#include "tools/record/gif_container.h"
#include "tools/record/gif_in_memory.h"
#include "tools/record/zoom_session.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// The zoom's pace on a PC of its time (an ISA-bus VGA), as in the recorder's GIF.
constexpr double kFramesPerSecond = 35;
// The page asks for at most 20 s at 640 x 480; this bounds what a call may ask.
constexpr int kLargestScale = 2;
constexpr uint32_t kLastFrameMost = 35 * 60;

std::vector<char> text;
record::ZoomSession session;
record::GifInMemory gif;
std::vector<uint8_t> clipFrame;
// The recorder's clip's frame: 640 x 480, its ClipSettings::kFrameSize.
constexpr record::FrameSize kClipFrameSize{2, true};

std::vector<std::string> argumentsOfText(int count) {
  std::vector<std::string> arguments;
  for (size_t at = 0; static_cast<int>(arguments.size()) < count && at < text.size();) {
    arguments.emplace_back(&text[at]);
    at += arguments.back().size() + 1;
  }
  return arguments;
}

uint32_t lastFrameAsked(uint32_t lastFrame) {
  return lastFrame < 1 ? 1 : lastFrame > kLastFrameMost ? kLastFrameMost : lastFrame;
}

}  // namespace

// Room for the run's arguments, NUL-separated, `bytes` long.
PAGE_EXPORT("vistador_record_text") char* vistadorRecordText(int bytes) {
  text.assign(static_cast<size_t>(bytes < 1 ? 1 : bytes), '\0');
  return text.data();
}

// Runs the program with the `count` arguments of the text on frames 1 to
// `lastFrame` of the zoom, each 320 x 240 times `scale` (1 or 2). Returns only
// when the program did not leave, which it always does.
PAGE_EXPORT("vistador_record") int vistadorRecord(int count, uint32_t lastFrame, int scale) {
  const record::FrameSize size{scale < 1 ? 1 : scale > kLargestScale ? kLargestScale : scale, true};
  gif.open(size.width(), size.height());
  session.rangeFirst = 1;
  session.rangeLast = lastFrameAsked(lastFrame);
  session.onFrame = [size](uint32_t frame) {
    gif.add(record::framePicture(pc::graphicsPicture(), size),
            record::frameDelay(frame - session.rangeFirst, kFramesPerSecond));
    pageProgress(static_cast<uint32_t>(gif.framesAdded()));
  };
  return session.run(argumentsOfText(count));
}

// The same run with each frame of the recorder's clip, 640 x 480, handed to the
// worker's clip frame as 4:2:0 YUV (clip_frame.h), from the first on.
PAGE_EXPORT("vistador_record_clip") int vistadorRecordClip(int count, uint32_t lastFrame) {
  session.rangeFirst = 1;
  session.rangeLast = lastFrameAsked(lastFrame);
  session.onFrame = [](uint32_t frame) {
    page::clipFrameYuv(record::framePicture(pc::graphicsPicture(), kClipFrameSize), clipFrame);
    pageClipFrame(clipFrame.data(), kClipFrameSize.width(), kClipFrameSize.height(),
                  frame - session.rangeFirst);
  };
  return session.run(argumentsOfText(count));
}

// After the run: the frames in the GIF, and whether the zoom started at all and
// the session ran out of patience with a program that stopped drawing.
PAGE_EXPORT("vistador_record_frames") uint32_t vistadorRecordFrames() {
  return static_cast<uint32_t>(gif.framesAdded());
}
PAGE_EXPORT("vistador_record_zoom_started") int vistadorRecordZoomStarted() {
  return session.zoomStarted ? 1 : 0;
}
PAGE_EXPORT("vistador_record_gave_up") int vistadorRecordGaveUp() { return session.gaveUp ? 1 : 0; }

// The GIF ended (empty without a frame): its bytes and their count.
PAGE_EXPORT("vistador_record_gif") const uint8_t* vistadorRecordGif() {
  return gif.finish().data();
}
PAGE_EXPORT("vistador_record_gif_bytes") uint32_t vistadorRecordGifBytes() {
  return static_cast<uint32_t>(gif.finish().size());
}
