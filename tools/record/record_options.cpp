/*
 * Turns the command line into RecordOptions and refuses what makes no sensible run. The words are
 * taken in their order, each value checked on its own; then the fields that depend on several
 * options are filled in, and only then are the options checked against each other, since those
 * checks read the filled fields. The memory bound and the PNG names come last because they need
 * the final size and range. The check functions return -1 when nothing is wrong; a status of 0 or
 * more is passed straight back to the caller.
 */
#include "tools/record/record_options.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "shells/host/exit_statuses.h"
#include "shells/host/formatted_text.h"
#include "tools/common/command_line.h"
#include "tools/common/named_kind.h"
#include "tools/common/shown_name.h"
#include "tools/common/tool_process.h"
#include "tools/record/gif_file.h"
#include "tools/record/job_memory.h"
#include "tools/record/record_report.h"

namespace record {

const tool::Synopsis kRecordSynopsis = {.usage = "[OPTION]... BASE",
                                        .otherUsage = "[OPTION]... -- ARGUMENT..."};

namespace {

constexpr uint32_t kMaxScale = 8;
constexpr uint32_t kMaxJobs = 256;
// Frame numbers, steps and the frames of --seconds are each held to this, so the sum of two of
// them, 200,000,000 at most, fits in 32 bits.
constexpr uint32_t kMaxFrame = 100'000'000;
// The encoders' constant rate factors: 0 to 51 for H.264, 0 to 63 for VP9.
constexpr uint32_t kMaxH264Quality = 51, kMaxVp9Quality = 63;

// Kept apart from helpStatuses(), which is formatted: the %d, %04d and %% in here are text for the
// reader, not places for values. The limits of --scale and --crf are written out by hand, here and
// in the error messages, and have to change together with the constants above.
constexpr const char* kHelp =
    "Runs Vistador headless on the simulated PC and saves frames of its zoom as PNG\n"
    "pictures, one animated GIF or a video clip. BASE names BASE.vga and BASE.pal;\n"
    "after --, every word is the program's own argument, even one that starts with -.\n"
    "Frame N is the picture on show right after the program's N-th frame (0: right\n"
    "after the zoom starts). Every picture is the 4:3 one a monitor shows, 320 x 240\n"
    "times --scale (the clip 640 x 480 times --video-scale), one size being one\n"
    "picture in every output; --scan-lines gives the PNG files and the GIF every\n"
    "scan line the adapter sends instead, 320 x 400 times --scale (each of the\n"
    "zoom's 100 rows is four), which looks stretched on a screen of square pixels.\n"
    "\n"
    "      --frame=N         frame N (again for more frames)\n"
    "      --from=N --to=M   frames N to M, for --out, --gif and --video\n"
    "      --seconds=S       S seconds of frames from N on (from frame 1 without\n"
    "                        --from): 35 S frames, in place of --to (2.5 is 88)\n"
    "      --step=K          every K-th frame from N on, each shown K frames long\n"
    "  -o, --out=PREFIX      each frame as PREFIX-N.png, N zero-padded to the widest\n"
    "                        frame's digits (PREFIX.png: the same, or that name for\n"
    "                        one frame alone); a folder (ending in /) gets\n"
    "                        FOLDER/frame-N.png; %d or %04d in the name is the frame\n"
    "                        number instead (shot%04d.png), %% a %; - standard output\n"
    "                        for one frame\n"
    "      --png             the PNG files indexed, the colour registers as palette\n"
    "      --gif=FILE        frames N..M as one looping GIF at 35 frames a second\n"
    "                        (- standard output)\n"
    "      --scale=K         the PNG files and the GIF K times as large (1..8)\n"
    "      --scan-lines      the PNG files and the GIF at 320 x 400 times K, every\n"
    "                        scan line\n"
    "      --aspect          the 4:3 picture, 320 x 240 times K (the default)\n"
    "      --video=FILE      frames N..M as a video clip at 35 frames a second: .mp4\n"
    "                        (H.264, its index first so that it plays as it comes)\n"
    "                        or .webm (VP9), 640 x 480 times --video-scale\n"
    "      --video-scale=K   the clip's scale, 1..4 (default 1)\n"
    "      --crf=N           the clip's quality, lower is better and larger: H.264\n"
    "                        0..51 (default 23), VP9 0..63 (default 31)\n"
    "      --lossless        the clip with every pixel exact, as RGB (fewer players\n"
    "                        play it)\n"
    "  -f, --force           replace files that are there already\n"
    "  -j, --jobs=N          the GIF's and a VP9 clip's threads (default: every\n"
    "                        core); the GIF's no more than half the free memory\n"
    "                        holds, at about 6 bytes a pixel of its frames each;\n"
    "                        H.264 is always encoded on 4 threads, VP9 on 2 at\n"
    "                        least, so that a clip's bytes are the same everywhere\n"
    "  -q, --quiet           nothing on standard output or error but errors: no\n"
    "                        copy of the program's text, no progress bar, no line\n"
    "                        of what was written\n"
    "      --console         the program's text on standard output even with -q\n"
    "      --text-only       the program alone, nothing saved: its text on standard\n"
    "                        output and its status (a run with nothing to save is\n"
    "                        refused otherwise)\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n";

// The help's last lines, each status by its name.
std::string helpStatuses() {
  // The six numbers are filled in by position, so the arguments must stay in the order in which
  // the sentence names the cases.
  return host::formatted(
      "The program's text passes through to standard output, byte for byte (unless\n"
      "-q); the tool's own lines go to standard error. Exit status: the program's,\n"
      "or %d when frames asked for were not drawn, %d a bad command line, %d a\n"
      "program that stopped drawing, %d no memory for the run, %d a file not\n"
      "written, %d output lost.\n",
      kNotAllDrawn, host::kBadCommandLine, host::kProgramHung, host::kOutOfResources,
      host::kCannotWrite, host::kOutputLost);
}

// Tells the problem with the tool's synopsis and hands back the status to return, so that a
// refusal is a single return statement wherever it happens.
int usage(const std::string& problem) { return tool::usageError(problem.c_str(), kRecordSynopsis); }

// A duration in seconds, "10" or "2.5", as the count of frames it lasts at 35
// frames a second, rounded: at least 1, at most `limit`.
bool parseSeconds(const std::string& word, uint32_t limit, uint32_t& frames) {
  const size_t point = word.find('.');
  const std::string whole = word.substr(0, point);
  const std::string part = point == std::string::npos ? "" : word.substr(point + 1);
  // Digits only, with some on at least one side and none missing after a point: ".5" and "2.5" are
  // taken, "." and "2." are not. A second point ends up in `part` and fails the digit test. With
  // the lengths bounded and the digits checked, stoull has nothing to throw on.
  if ((whole.empty() && part.empty()) || whole.size() > 9 || part.size() > 9 ||
      (whole + part).find_first_not_of("0123456789") != std::string::npos ||
      (point != std::string::npos && part.empty()))
    return false;
  // In billionths of a second, exactly.
  uint64_t nanos = std::stoull(whole.empty() ? "0" : whole) * 1'000'000'000;
  // Padded with zeros to nine digits, the fraction counts billionths: the "5" of 2.5 becomes
  // 500000000.
  if (!part.empty()) nanos += std::stoull(part + std::string(9 - part.size(), '0'));
  // Half a unit added before the division rounds to the nearest frame: 2.5 seconds are 87.5 frames
  // and give 88, while 0.01 seconds are 0.35 of a frame, give 0 and are refused below.
  const uint64_t count = (nanos * 35 + 500'000'000) / 1'000'000'000;
  if (count == 0 || count > limit) return false;
  frames = static_cast<uint32_t>(count);
  return true;
}

bool parseNumber(const std::string& word, uint32_t limit, uint32_t& number) {
  const char* text = word.c_str();
  // strtoull takes a sign and would turn -1 into a huge number, so a word starting with one is
  // refused first. Digits too many for 64 bits come back as the largest value, which is above any
  // 32-bit limit. 0 passes: callers that need at least 1 test for it themselves. On failure
  // `number` keeps its old value.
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
  // Without a clip, an option that only tunes one is refused by its name instead of being dropped
  // silently.
  if (o.videoPath.empty())
    return clipOption == nullptr ? -1 : usage(std::string(clipOption) + " needs --video FILE");
  if (o.videoPath == "-")
    return usage("--video takes a file's name, whose ending says the kind of clip: not -");
  const ClipFormat format = clipFormatOf(o.videoPath);
  if (format == ClipFormat::Unknown)
    return usage("not a .mp4, .m4v, .mov or .webm name for --video: " +
                 tool::shownName(o.videoPath));
  // A quality still at kCodecQuality counts as no --crf given.
  if (o.clip.lossless && o.clip.quality != ClipSettings::kCodecQuality)
    return usage("--crf and --lossless do not go together");
  // The value was accepted up to 63 while the kind of file was not yet known. Now the encoder's
  // own limit applies: 60 stands for VP9 and is refused for H.264.
  const uint32_t most = format == ClipFormat::Mp4 ? kMaxH264Quality : kMaxVp9Quality;
  if (o.clip.quality > static_cast<int>(most))
    return usage("not a --crf from 0 to " + std::to_string(most) + " for " +
                 (format == ClipFormat::Mp4 ? "H.264" : "VP9") + ": " +
                 std::to_string(o.clip.quality));
  return -1;
}

// The options that only make sense together.
int checkCombinations(const RecordOptions& o, bool haveFrom, bool haveTo, bool haveSeconds,
                      const char* haveClipOption) {
  // The first problem found is the one told, so the order decides the message: the range options
  // are checked against each other before anything that needs a whole range. A lone --from is thus
  // told of its missing end, not of a missing output.
  if (haveSeconds && haveTo) return usage("--seconds and --to do not go together");
  if (haveTo && !haveFrom) return usage("--to needs --from N");
  if (haveFrom && !haveTo && !haveSeconds) return usage("--from needs --to M or --seconds S");
  if (o.ranged && o.from > o.to) return usage("--from must not be after --to");
  if (o.step != 1 && !o.ranged) return usage("--step needs --from N --to M or --seconds S");
  if (!o.gifPath.empty() && !o.ranged) return usage("--gif needs --from N --to M or --seconds S");
  if (!o.videoPath.empty() && !o.ranged)
    return usage("--video needs --from N --to M or --seconds S");
  if (!o.frames.empty() && o.out.empty()) return usage("--frame needs --out PREFIX");
  if (o.indexedPng && o.out.empty()) return usage("--png needs --out PREFIX");
  // An empty answer means that the name suits the kind. --video is not in this list because
  // checkClip judges its ending.
  for (const auto& [option, kind, path] :
       {std::tuple{"--gif", "GIF", &o.gifPath}, std::tuple{"--out", "PNG", &o.out}})
    if (const std::string mismatch = tool::kindMismatch(option, kind, *path); !mismatch.empty())
      return usage(mismatch);
  if (o.out == "-" && !o.onlyPicture())
    return usage(
        "--out - writes one picture to standard output: ask for one frame, or give a "
        "name (./- for a file called -)");
  // The program's text and the picture's bytes would be mixed in one stream.
  if (o.console && o.writesStandardOutput())
    return usage("--console: standard output holds the picture asked for");
  if (o.ranged && o.out.empty() && o.gifPath.empty() && o.videoPath.empty())
    return usage("a range of frames needs --gif FILE, --video FILE or --out PREFIX");
  return checkClip(o, haveClipOption);
}

// A run saves something, or says it saves nothing: a run that would only run
// the program is a mistake more often than not (a misspelt option, the outputs
// after --), which is told with what the program was given.
int checkSomethingSaved(const RecordOptions& o, const std::vector<tool::OptionSpec>& options) {
  const bool saves = !o.out.empty() || !o.gifPath.empty() || !o.videoPath.empty();
  if (o.textOnly && saves)
    return usage("--text-only saves nothing: not with --out, --gif or --video");
  // Frames or a range without an output pass here, so checkCombinations has to run first: it
  // refuses them with a more exact message.
  if (saves || o.textOnly || !o.frames.empty() || o.ranged) return -1;
  std::string problem =
      "nothing to save: give --frame N or --from N --to M (or --seconds S) with --out PREFIX, "
      "--gif FILE or --video FILE; --text-only runs the program alone";
  // A single argument is the normal base name; several suggest that options were taken for the
  // program's words, so they are listed.
  if (o.arguments.size() > 1) {
    problem += "; the program would be given";
    for (const std::string& argument : o.arguments) problem += " " + tool::shownName(argument);
  }
  for (const std::string& argument : o.arguments) {
    if (argument.size() < 2 || argument[0] != '-') continue;
    const std::string name = argument.substr(0, argument.find('='));
    const bool isOption =
        std::any_of(options.begin(), options.end(), [&](const tool::OptionSpec& option) {
          // The name, cut at its '=', matches an option's long name or the beginning of it, or its
          // letter: "--gif=a.gif" is looked up as "--gif", "--fr" finds --frame, and "-o" finds
          // --out. The length test keeps a bare "--" from matching every long name.
          return (name.size() > 2 && name[1] == '-' &&
                  std::string("--").append(option.name).compare(0, name.size(), name) == 0) ||
                 (name.size() == 2 && option.letter != '\0' && name[1] == option.letter);
        });
    if (isOption) {
      problem += "; " + tool::shownName(argument) +
                 " came after --, where every word is the program's: the options come before it";
      // One example is enough to explain the mistake.
      break;
    }
  }
  return usage(problem);
}

// The GIF's jobs, as many as half the free memory holds: each compresses a
// frame of its own. Fewer than asked for with -j is said, as xz says it.
void boundJobsByMemory(RecordOptions& o, bool jobsGiven) {
  // At --scale 8 a 2560 x 1920 frame takes 6 bytes a pixel, 29.5 MB, and with an 8 MB stack of
  // 8,388,608 bytes a job comes to about 37.9 MB. With 1,000 MB free, half of it holds 13 such
  // jobs, so 16 become 13. When the free memory is not known, the number stays as it is.
  const int width = o.size.width(), height = o.size.height();
  const uint64_t perJob = gifJobBytes(width, height), memory = memoryForJobs();
  const unsigned fitting = jobsWithin(o.jobs, perJob, memory);
  if (fitting >= o.jobs) return;
  // A number the user chose is not lowered without a word; the default, taken from the cores, is.
  if (jobsGiven && !o.quiet)
    tool::printMessage(
        "%u jobs of %llu MB each (the GIF at %d x %d) take more than half the %llu MB of "
        "memory free: %u jobs\n",
        o.jobs, static_cast<unsigned long long>(perJob / 1'000'000), width, height,
        static_cast<unsigned long long>(memory / 1'000'000), fitting);
  o.jobs = fitting;
}

// The highest frame written as a PNG file, whose digits every frame's name has.
uint32_t widestPngFrame(const RecordOptions& o) {
  // Taking the last element as the highest relies on `frames` being kept in ascending order.
  uint32_t widest = o.frames.empty() ? 0 : *o.frames.rbegin();
  // The last frame the steps reach, which may lie before --to: from 1 to 10 by 4 gives 1 + 9 / 4 *
  // 4 = 9, so the names need one digit, not two. `from` must not be above `to`, or the unsigned
  // difference wraps; checkCombinations has seen to that.
  if (o.ranged) widest = std::max(widest, o.from + (o.to - o.from) / o.step * o.step);
  return widest;
}

}  // namespace

int parseRecordOptions(int argc, char** argv, RecordOptions& o) {
  if (argc == 1) return usage("needs a base name and the frames to save");
  // The options, in the order of their table below.
  enum {
    kFrame,
    kFrom,
    kTo,
    kStep,
    kSeconds,
    kOut,
    kPng,
    kGif,
    kScale,
    kAspect,
    kScanLines,
    kVideo,
    kVideoScale,
    kCrf,
    kLossless,
    kForce,
    kJobs,
    kQuiet,
    kConsole,
    kTextOnly,
    kHelpOption,
    kVersion
  };
  // Each entry is the long name, the letter ('\0' for none) and whether a value goes with it. The
  // switch below reads a word's option as the enum's number, so a new option needs the same place
  // in both lists; added to one alone, it would shift those after it to the wrong case.
  static const std::vector<tool::OptionSpec> kOptions = {
      {"frame", '\0', true},       {"from", '\0', true},        {"to", '\0', true},
      {"step", '\0', true},        {"seconds", '\0', true},     {"out", 'o', true},
      {"png", '\0', false},        {"gif", '\0', true},         {"scale", '\0', true},
      {"aspect", '\0', false},     {"scan-lines", '\0', false}, {"video", '\0', true},
      {"video-scale", '\0', true}, {"crf", '\0', true},         {"lossless", '\0', false},
      {"force", 'f', false},       {"jobs", 'j', true},         {"quiet", 'q', false},
      {"console", '\0', false},    {"text-only", '\0', false},  {"help", 'h', false},
      {"version", '\0', false}};
  std::vector<tool::CommandWord> words;
  // A problem found here is told only after the loop, so that a --help or --version among the
  // words already read is still answered.
  const std::string problem = tool::readCommandLine(argc, argv, kOptions, words);

  // Without -j, `jobs` below starts from this number of cores.
  o.jobs = availableCores();
  uint32_t scale = 1, jobs = o.jobs, clipScale = 1, quality = 0;
  bool haveFrom = false, haveTo = false, haveSeconds = false, jobsGiven = false;
  uint32_t secondsFrames = 0;
  const char* haveClipOption = nullptr;  // the first of the clip's options given
  for (const tool::CommandWord& word : words) {
    const std::string& value = word.value;
    uint32_t number = 0;
    switch (word.option) {
      case tool::CommandWord::kOperand:
        o.arguments.push_back(value);
        break;
      case kOut:
        o.out = value;
        break;
      case kGif:
        o.gifPath = value;
        break;
      case kVideo:
        o.videoPath = value;
        break;
      case kVideoScale:
        if (!parseNumber(value, ClipSettings::kMaxScale, clipScale) || clipScale == 0)
          return usage("not a --video-scale from 1 to 4: " + tool::shownName(value));
        if (haveClipOption == nullptr) haveClipOption = "--video-scale";
        break;
      case kCrf:
        // --video may come later on the line, so the wider of the two encoders' limits holds here
        // and checkClip applies the right one.
        if (!parseNumber(value, kMaxVp9Quality, quality))
          return usage("not a --crf from 0 to 63: " + tool::shownName(value));
        o.clip.quality = static_cast<int>(quality);
        if (haveClipOption == nullptr) haveClipOption = "--crf";
        break;
      case kScale:
        if (!parseNumber(value, kMaxScale, scale) || scale == 0)
          return usage("not a scale from 1 to 8: " + tool::shownName(value));
        break;
      case kJobs:
        jobsGiven = true;
        if (!parseNumber(value, kMaxJobs, jobs) || jobs == 0)
          return usage("not a number of jobs from 1 to 256: " + tool::shownName(value));
        break;
      case kStep:
        if (!parseNumber(value, kMaxFrame, o.step) || o.step == 0)
          return usage("not a step of 1 or more: " + tool::shownName(value));
        break;
      case kSeconds:
        if (!parseSeconds(value, kMaxFrame, secondsFrames))
          return usage("not a number of seconds from 1/35 on (10, 2.5): " + tool::shownName(value));
        haveSeconds = true;
        break;
      case kFrame:
      case kFrom:
      case kTo:
        if (!parseNumber(value, kMaxFrame, number))
          return usage("not a frame number: " + tool::shownName(value));
        // --frame gathers its numbers, while a repeated --from or --to replaces the one before.
        if (word.option == kFrame) o.frames.insert(number);
        if (word.option == kFrom) o.from = number, haveFrom = true;
        if (word.option == kTo) o.to = number, haveTo = true;
        break;
      case kPng:
        o.indexedPng = true;
        break;
      case kLossless:
        o.clip.lossless = true;
        if (haveClipOption == nullptr) haveClipOption = "--lossless";
        break;
      case kAspect:
      case kScanLines:
        // Both options set the same flag, so the later one on the line wins.
        o.size.fourByThree = word.option == kAspect;
        break;
      case kForce:
        o.force = true;
        break;
      case kQuiet:
        o.quiet = true;
        break;
      case kConsole:
        o.console = true;
        break;
      case kTextOnly:
        o.textOnly = true;
        break;
      case kHelpOption:
        // Answered as soon as it is reached: a bad value before --help is still refused, one after
        // it is not looked at.
        return tool::answerHelp(kRecordSynopsis, kHelp + helpStatuses());
      case kVersion:
        return tool::answerVersion();
    }
  }
  if (!problem.empty()) return usage(problem);
  o.size.scale = static_cast<int>(scale);
  o.jobs = jobs;
  // True even for a lone --from or --to. Such a half range is refused in checkCombinations, which
  // gets the separate flags for that.
  o.ranged = haveFrom || haveTo || haveSeconds;
  // S seconds from N (the zoom's first frame, 1, unless told): 35 S frames.
  if (haveSeconds) {
    if (!haveFrom) o.from = 1;
    // The range includes both ends, hence the 1 taken off: --from 10 with 2.5 seconds is 88
    // frames, 10 to 97.
    if (uint64_t{o.from} + secondsFrames - 1 > kMaxFrame)
      return usage("--seconds goes past frame " + std::to_string(kMaxFrame));
    // A --to given as well is left alone, since checkCombinations refuses the pair.
    if (!haveTo) o.to = o.from + secondsFrames - 1;
  }
  o.clip.scale = static_cast<int>(clipScale);
  // With --step 5 a picture of the clip stands for five of the program's frames and has to last as
  // long as they do.
  o.clip.frameTicks = static_cast<int>(o.step);
  // Set before boundJobsByMemory, which lowers o.jobs alone: the memory bound is the GIF's and
  // leaves the clip's threads as they are.
  o.clip.threads = jobs;
  if (int status = checkCombinations(o, haveFrom, haveTo, haveSeconds, haveClipOption); status >= 0)
    return status;
  if (int status = checkSomethingSaved(o, kOptions); status >= 0) return status;
  if (!o.gifPath.empty()) boundJobsByMemory(o, jobsGiven);
  std::string patternProblem;
  // The names are made once the range is final, because the highest frame number decides how many
  // digits each gets.
  if (!o.out.empty() && !o.pngNames.read(o.out, widestPngFrame(o), o.onlyPicture(), patternProblem))
    return usage(patternProblem);
  return -1;
}

}  // namespace record
