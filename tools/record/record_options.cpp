#include "tools/record/record_options.h"

#include <cstdlib>

#include "tools/common/shown_name.h"
#include "tools/common/tool_process.h"
#include "tools/record/gif_file.h"

const char* const kRecordSynopsis =
    "usage: vistador-record BASE [--frame N]... [--from N --to M [--step K]]\n"
    "                       [--out PREFIX [--png]] [--gif FILE] [--scale K] [--aspect]\n"
    "                       [--video FILE [--video-scale K] [--crf N | --lossless]]\n"
    "                       [--force] [--jobs N]\n";

namespace {

constexpr uint32_t kMaxScale = 8;
constexpr uint32_t kMaxJobs = 256;
constexpr uint32_t kMaxFrame = 100'000'000;
// The encoders' constant rate factors: 0 to 51 for H.264, 0 to 63 for VP9.
constexpr uint32_t kMaxH264Quality = 51, kMaxVp9Quality = 63;

constexpr const char* kHelp =
    "Runs Vistador headless on the simulated PC and saves frames of its zoom.\n"
    "  --frame N, --from N --to M  the frames: each the picture on show right after\n"
    "                              frame N (0: right after the zoom starts)\n"
    "  --step K      every K-th frame from N on, each shown K frames long in a GIF\n"
    "  --out PREFIX  writes PREFIX-N.png for each frame, 320 x 400 RGB\n"
    "  --png         ...as indexed PNG, the colour registers as its palette\n"
    "  --gif FILE    writes frames N..M as one looping GIF at 35 frames a second\n"
    "  --scale K     each pixel K x K (1..8); --aspect: 4:3, 320 x 240 times K\n"
    "  --video FILE  writes frames N..M as a video clip at 35 frames a second: .mp4\n"
    "                (H.264) or .webm (VP9), 640 x 480 times --video-scale K (1..4)\n"
    "  --crf N       the clip's quality, lower is better and larger: H.264 0..51\n"
    "                (default 23), VP9 0..63 (default 31)\n"
    "  --lossless    the clip with every pixel exact, as RGB (fewer players play it)\n"
    "  --force       replaces files that are there already\n"
    "  --jobs N      the GIF's and the clip's threads (default: every core)\n"
    "  --help, --version\n"
    "BASE names BASE.vga and BASE.pal. The program's output passes through; the\n"
    "status is the program's, or 1 when frames asked for were not drawn, 64 a bad\n"
    "command line, 70 a program that stopped drawing, 71 no memory for the run,\n"
    "73 a file not written, 74 output lost.\n";

int usage(const std::string& problem) {
  return tool::usageError("vistador-record", problem.c_str(), kRecordSynopsis);
}

bool parseNumber(const char* text, uint32_t limit, uint32_t& number) {
  if (*text == '\0' || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value > limit) return false;
  number = static_cast<uint32_t>(value);
  return true;
}

// The clip's options: a kind of file the recorder makes, and a quality its
// encoder takes.
int checkClip(const RecordOptions& o, const char* clipOption) {
  if (o.videoPath.empty())
    return clipOption == nullptr ? -1 : usage(std::string(clipOption) + " needs --video FILE");
  const ClipFormat format = clipFormatOf(o.videoPath);
  if (format == ClipFormat::Unknown)
    return usage("not a .mp4, .m4v, .mov or .webm name for --video: " + o.videoPath);
  if (o.clip.lossless && o.clip.quality != ClipSettings::kCodecQuality)
    return usage("--crf and --lossless do not go together");
  const uint32_t most = format == ClipFormat::Mp4 ? kMaxH264Quality : kMaxVp9Quality;
  if (o.clip.quality > static_cast<int>(most))
    return usage("not a --crf from 0 to " + std::to_string(most) + " for " +
                 (format == ClipFormat::Mp4 ? "H.264" : "VP9") + ": " +
                 std::to_string(o.clip.quality));
  return -1;
}

// The options that only make sense together.
int checkCombinations(const RecordOptions& o, bool haveFrom, bool haveTo,
                      const char* haveClipOption) {
  if (haveFrom != haveTo) return usage("--from and --to go together");
  if (o.ranged && o.from > o.to) return usage("--from must not be after --to");
  if (o.step != 1 && !o.ranged) return usage("--step needs --from N --to M");
  if (!o.gifPath.empty() && !o.ranged) return usage("--gif needs --from N --to M");
  if (!o.videoPath.empty() && !o.ranged) return usage("--video needs --from N --to M");
  if (!o.frames.empty() && o.prefix.empty()) return usage("--frame needs --out PREFIX");
  if (o.indexedPng && o.prefix.empty()) return usage("--png needs --out PREFIX");
  if (o.ranged && o.prefix.empty() && o.gifPath.empty() && o.videoPath.empty())
    return usage("--from and --to need --gif FILE, --video FILE or --out PREFIX");
  return checkClip(o, haveClipOption);
}

}  // namespace

int parseRecordOptions(int argc, char** argv, RecordOptions& o) {
  if (argc == 1) return usage("needs a base name and the frames to save");
  o.jobs = availableCores();
  uint32_t scale = 1, jobs = o.jobs, clipScale = 1, quality = 0;
  bool haveFrom = false, haveTo = false, optionsEnded = false;
  const char* haveClipOption = nullptr;  // the first of the clip's options given
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      o.arguments.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--frame" || word == "--out" || word == "--from" || word == "--to" ||
               word == "--gif" || word == "--scale" || word == "--step" || word == "--jobs" ||
               word == "--video" || word == "--video-scale" || word == "--crf") {
      if (i + 1 == argc) return usage(word + " needs a value");
      const char* value = argv[++i];
      uint32_t number = 0;
      if (word == "--out") {
        o.prefix = value;
      } else if (word == "--gif") {
        o.gifPath = value;
      } else if (word == "--video") {
        o.videoPath = value;
      } else if (word == "--video-scale") {
        if (!parseNumber(value, ClipSettings::kMaxScale, clipScale) || clipScale == 0)
          return usage("not a --video-scale from 1 to 4: " + std::string(value));
        if (haveClipOption == nullptr) haveClipOption = "--video-scale";
      } else if (word == "--crf") {
        if (!parseNumber(value, kMaxVp9Quality, quality))
          return usage("not a --crf from 0 to 63: " + std::string(value));
        o.clip.quality = static_cast<int>(quality);
        if (haveClipOption == nullptr) haveClipOption = "--crf";
      } else if (word == "--scale") {
        if (!parseNumber(value, kMaxScale, scale) || scale == 0)
          return usage("not a scale from 1 to 8: " + tool::shownName(value));
      } else if (word == "--jobs") {
        if (!parseNumber(value, kMaxJobs, jobs) || jobs == 0)
          return usage("not a number of jobs from 1 to 256: " + tool::shownName(value));
      } else if (word == "--step") {
        if (!parseNumber(value, kMaxFrame, o.step) || o.step == 0)
          return usage("not a step of 1 or more: " + tool::shownName(value));
      } else if (!parseNumber(value, kMaxFrame, number)) {
        return usage("not a frame number: " + tool::shownName(value));
      } else if (word == "--frame") {
        o.frames.insert(number);
      } else if (word == "--from") {
        o.from = number;
        haveFrom = true;
      } else {
        o.to = number;
        haveTo = true;
      }
    } else if (word == "--png") {
      o.indexedPng = true;
    } else if (word == "--lossless") {
      o.clip.lossless = true;
      if (haveClipOption == nullptr) haveClipOption = "--lossless";
    } else if (word == "--aspect") {
      o.size.fourByThree = true;
    } else if (word == "--force") {
      o.force = true;
    } else if (word == "--help" || word == "-h") {
      return tool::answerHelp(kRecordSynopsis, kHelp);
    } else if (word == "--version") {
      return tool::answerVersion("vistador-record");
    } else {
      return usage("unknown option " + tool::shownName(word));
    }
  }
  o.size.scale = static_cast<int>(scale);
  o.jobs = jobs;
  o.ranged = haveFrom || haveTo;
  o.clip.scale = static_cast<int>(clipScale);
  o.clip.frameTicks = static_cast<int>(o.step);
  o.clip.threads = jobs;
  return checkCombinations(o, haveFrom, haveTo, haveClipOption);
}
