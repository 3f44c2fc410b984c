// vistador-record: runs the program headless on the simulated PC and saves frames
// of its zoom as PNG pictures or as one animated GIF.
//
//   vistador-record [ARGUMENT...] [--frame N]... [--from N --to M]
//                   [--step K] [--out PREFIX [--png]] [--gif FILE] [--scale K] [--aspect]
//                   [--force] [--jobs N]
//
// The arguments are the program's own command line (normally one base name). The
// program's standard output passes through unchanged and the tool exits with the
// program's status; the tool's own messages go to standard error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame_picture.h"
#include "gif_file.h"
#include "host_process.h"
#include "output_file.h"
#include "pc.h"
#include "png_file.h"
#include "tool_process.h"
#include "zoom_session.h"

namespace {

// Exit statuses of the tool's own (others are the program's; 64, a bad command
// line, is usageError's; 74, lost output, tool::kOutputLost).
constexpr int kNotAllDrawn = 1;
constexpr int kProgramHung = 70;
constexpr int kCannotWrite = 73;
// The zoom's pace on a PC of its time (an ISA-bus VGA).
constexpr double kFramesPerSecond = 35;
constexpr uint32_t kMaxScale = 8;
constexpr uint32_t kMaxJobs = 256;
// Exports shorter than this finish too soon to need a progress bar.
constexpr uint64_t kProgressFrom = 50;

constexpr const char* kSynopsis =
    "usage: vistador-record BASE [--frame N]... [--from N --to M [--step K]]\n"
    "                       [--out PREFIX [--png]] [--gif FILE] [--scale K] [--aspect]\n"
    "                       [--force] [--jobs N]\n";

constexpr const char* kHelp =
    "Runs Vistador headless on the simulated PC and saves frames of its zoom.\n"
    "  --frame N, --from N --to M  the frames: each the picture on show right after\n"
    "                              frame N (0: right after the zoom starts)\n"
    "  --step K      every K-th frame from N on, each shown K frames long in a GIF\n"
    "  --out PREFIX  writes PREFIX-N.png for each frame, 320 x 400 RGB\n"
    "  --png         ...as indexed PNG, the colour registers as its palette\n"
    "  --gif FILE    writes frames N..M as one looping GIF at 35 frames a second\n"
    "  --scale K     each pixel K x K (1..8); --aspect: 4:3, 320 x 240 times K\n"
    "  --force       replaces files that are there already\n"
    "  --jobs N      compresses the GIF on N threads (default: every core)\n"
    "  --help, --version\n"
    "BASE names BASE.vga and BASE.pal. The program's output passes through; the\n"
    "status is the program's, or 1 when frames asked for were not drawn, 64 a bad\n"
    "command line, 70 a program that stopped drawing, 73 a file not written.\n";

int usage(const std::string& problem) {
  return tool::usageError("vistador-record", problem.c_str(), kSynopsis);
}

bool parseNumber(const char* text, uint32_t limit, uint32_t& number) {
  if (*text == '\0' || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value > limit) return false;
  number = static_cast<uint32_t>(value);
  return true;
}

std::string megabytes(uint64_t bytes) {
  char text[32];
  if (bytes >= 100'000)
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  return text;
}

// A bar on standard error, redrawn when it grows, for a terminal only.
class Progress {
 public:
  Progress(uint64_t total, bool shown) : total_(total), shown_(shown && total >= kProgressFrom) {}
  void advance() {
    if (!shown_) return;
    ++done_;
    int filled = static_cast<int>(done_ * kWidth / total_);
    int percent = static_cast<int>(done_ * 100 / total_);
    if (percent == percent_ && filled == filled_) return;
    percent_ = percent;
    filled_ = filled;
    std::fprintf(stderr, "\rvistador-record: [%s%s] %3d%% %llu/%llu frames",
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), '-').c_str(), percent,
                 static_cast<unsigned long long>(done_), static_cast<unsigned long long>(total_));
    if (done_ == total_) end();
  }
  // Leaves the line, finished or not.
  void end() {
    if (!shown_ || ended_ || percent_ < 0) return;
    std::fputc('\n', stderr);
    ended_ = true;
  }

 private:
  static constexpr int kWidth = 30;
  uint64_t total_, done_ = 0;
  bool shown_, ended_ = false;
  int percent_ = -1, filled_ = -1;
};

std::string pngPath(const std::string& prefix, uint32_t frame) {
  return prefix + "-" + std::to_string(frame) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
  tool::prepareProcess("vistador-record");
  pc::prepareHostProcess();
  if (argc == 1) return usage("needs a base name and the frames to save");
  std::vector<std::string> arguments;
  ZoomSession session;
  std::string prefix, gifPath;
  bool indexedPng = false, haveFrom = false, haveTo = false, force = false;
  uint32_t from = 0, to = 0, scale = 1, step = 1, jobs = availableCores();
  FrameSize size;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      arguments.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--frame" || word == "--out" || word == "--from" || word == "--to" ||
               word == "--gif" || word == "--scale" || word == "--step" || word == "--jobs") {
      if (i + 1 == argc) return usage(word + " needs a value");
      const char* value = argv[++i];
      uint32_t number = 0;
      if (word == "--out") {
        prefix = value;
      } else if (word == "--gif") {
        gifPath = value;
      } else if (word == "--scale") {
        if (!parseNumber(value, kMaxScale, scale) || scale == 0)
          return usage("not a scale from 1 to 8: " + std::string(value));
      } else if (word == "--jobs") {
        if (!parseNumber(value, kMaxJobs, jobs) || jobs == 0)
          return usage("not a number of jobs from 1 to 256: " + std::string(value));
      } else if (word == "--step") {
        if (!parseNumber(value, 100'000'000, step) || step == 0)
          return usage("not a step of 1 or more: " + std::string(value));
      } else if (!parseNumber(value, 100'000'000, number)) {
        return usage("not a frame number: " + std::string(value));
      } else if (word == "--frame") {
        session.frames.insert(number);
      } else if (word == "--from") {
        from = number;
        haveFrom = true;
      } else {
        to = number;
        haveTo = true;
      }
    } else if (word == "--png") {
      indexedPng = true;
    } else if (word == "--aspect") {
      size.fourByThree = true;
    } else if (word == "--force") {
      force = true;
    } else if (word == "--help" || word == "-h") {
      return tool::answerHelp(kSynopsis, kHelp);
    } else if (word == "--version") {
      return tool::answerVersion("vistador-record");
    } else {
      return usage("unknown option " + word);
    }
  }
  size.scale = static_cast<int>(scale);
  const bool ranged = haveFrom || haveTo;
  if (haveFrom != haveTo) return usage("--from and --to go together");
  if (ranged && from > to) return usage("--from must not be after --to");
  if (step != 1 && !ranged) return usage("--step needs --from N --to M");
  if (!gifPath.empty() && !ranged) return usage("--gif needs --from N --to M");
  if (!session.frames.empty() && prefix.empty()) return usage("--frame needs --out PREFIX");
  if (indexedPng && prefix.empty()) return usage("--png needs --out PREFIX");
  if (ranged && prefix.empty() && gifPath.empty())
    return usage("--from and --to need --gif FILE or --out PREFIX");
  if (ranged) {
    session.rangeFirst = from;
    session.rangeLast = to;
  }
  auto inRange = [&](uint32_t frame) {
    return ranged && frame >= from && frame <= to && (frame - from) % step == 0;
  };

  // Every name the run will write, checked before any work.
  std::string error;
  auto cannotWrite = [&] {
    std::fprintf(stderr, "vistador-record: %s\n", error.c_str());
    return kCannotWrite;
  };
  std::vector<std::string> pngPaths;
  if (!prefix.empty()) {
    std::set<uint32_t> wanted = session.frames;
    for (uint64_t frame = from; ranged && frame <= to; frame += step)
      wanted.insert(static_cast<uint32_t>(frame));
    for (uint32_t frame : wanted) pngPaths.push_back(pngPath(prefix, frame));
  }
  for (const std::string& path : pngPaths)
    if (!output::checkTarget(path, force, error)) return cannotWrite();
  if (!pngPaths.empty() && !output::checkFolder(pngPaths.front(), error)) return cannotWrite();
  if (!gifPath.empty() &&
      (!output::checkTarget(gifPath, force, error) || !output::checkFolder(gifPath, error)))
    return cannotWrite();

  GifAnimation gif;
  if (!gifPath.empty() && !gif.open(gifPath, size.width(), size.height(), jobs, error))
    return cannotWrite();
  const uint64_t exported = ranged ? (uint64_t{to} - from) / step + 1 : session.frames.size();
  Progress progress(exported, ::isatty(2) == 1);

  bool writeFailed = false;
  uint64_t picturesWritten = 0, pictureBytes = 0;
  std::string firstPicture, lastPicture;
  session.onFrame = [&](uint32_t frame) {
    if (writeFailed) return;
    const pc::GraphicsPicture picture = pc::graphicsPicture();
    FramePicture scaled;
    if (indexedPng || !gifPath.empty() || size.scale != 1 || size.fourByThree)
      scaled = framePicture(picture, size);
    if (!prefix.empty() && (inRange(frame) || session.frames.count(frame) != 0)) {
      uint64_t bytes = 0;
      PngTarget target{pngPath(prefix, frame), force, &bytes};
      bool written =
          indexedPng ? writeIndexedPng(target, scaled.width, scaled.height, scaled.pixels,
                                       scaled.palette, error)
          : scaled.pixels.empty()
              ? writeRgbPng(target, pc::GraphicsPicture::kWidth, pc::GraphicsPicture::kScanLines,
                            pc::rgbPixels(picture), error)
              : writeRgbPng(target, scaled.width, scaled.height, rgbPixels(scaled), error);
      if (written) {
        ++picturesWritten;
        pictureBytes += bytes;
        if (firstPicture.empty()) firstPicture = target.path;
        lastPicture = target.path;
      } else {
        writeFailed = true;
      }
    }
    if (!writeFailed && inRange(frame) && !gifPath.empty() &&
        !gif.add(std::move(scaled), frameDelay((frame - from) / step, kFramesPerSecond / step),
                 error))
      writeFailed = true;
    if (writeFailed) {
      // Nothing more can be saved: the run ends here.
      progress.end();
      std::fprintf(stderr, "vistador-record: %s\n", error.c_str());
      gif.abandon();
      pc::requestQuit();
      return;
    }
    if (inRange(frame) || !ranged) progress.advance();
  };
  int status = session.run(arguments);
  progress.end();
  if (writeFailed) return kCannotWrite;

  // With no frame asked for, a run that never reaches the zoom has missed nothing.
  bool allDrawn = session.zoomStarted || (session.frames.empty() && !ranged);
  for (uint32_t frame : session.frames) allDrawn = allDrawn && frame <= session.framesDrawn;
  if (ranged) allDrawn = allDrawn && to <= session.framesDrawn;
  if (session.gaveUp) {
    std::fprintf(stderr,
                 allDrawn ? "vistador-record: the program did not end within %.0f seconds of "
                            "the PC's time after the last frame: stopped it\n"
                          : "vistador-record: no frame came within %.0f seconds of the PC's "
                            "time: the program stopped drawing; gave up\n",
                 session.patience);
  }
  if (!allDrawn) {
    gif.abandon();
    for (uint32_t frame : session.frames)
      if (frame > session.framesDrawn || !session.zoomStarted)
        std::fprintf(stderr,
                     "vistador-record: frame %u was not drawn: the program ended before it\n",
                     frame);
    if (ranged && (to > session.framesDrawn || !session.zoomStarted))
      std::fprintf(
          stderr, "vistador-record: frames %u to %u were not all drawn: the program ended before\n",
          from, to);
    if (session.gaveUp) status = kProgramHung;
    if (status == 0) status = kNotAllDrawn;
  } else {
    if (!gifPath.empty()) {
      if (!gif.finish(force, error)) return cannotWrite();
      std::fprintf(stderr, "vistador-record: wrote %s: %llu frames, %s\n", gifPath.c_str(),
                   static_cast<unsigned long long>(gif.framesAdded()),
                   megabytes(gif.bytesWritten()).c_str());
    }
    if (picturesWritten == 1)
      std::fprintf(stderr, "vistador-record: wrote %s: %s\n", firstPicture.c_str(),
                   megabytes(pictureBytes).c_str());
    else if (picturesWritten > 1)
      std::fprintf(stderr, "vistador-record: wrote %llu pictures, %s ... %s: %s\n",
                   static_cast<unsigned long long>(picturesWritten), firstPicture.c_str(),
                   lastPicture.c_str(), megabytes(pictureBytes).c_str());
    if (session.gaveUp) status = kProgramHung;
  }
  if (!tool::standardStreamsWritten() && status == 0) status = tool::kOutputLost;
  return status;
}
