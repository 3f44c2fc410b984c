/*
 * Splits the command line between the window and the program, and settles how large the window
 * opens. A first pass decides whose the arguments are; only when the window's options lead and a
 * `--` follows are they read, word by word, into the options or into an error that stops the
 * reading. After a run that found no files, the hint goes over the program's arguments again with
 * its own matching of abbreviations, since those words were never read as options. The size is
 * worked out separately, once the display's usable area can be given, and relies on the ranges
 * checked during reading.
 */
#include "shells/window/window_options.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/monitor_picture.h"
#include "shells/host/argument_hints.h"
#include "shells/host/option_reading.h"
#include "shells/host/shown_name.h"

namespace {

constexpr int kMostScale = 8;
// The window's smallest size (half the picture) and a largest no screen reaches.
constexpr int kLeastWidth = frontend::kWidth / 2, kLeastHeight = frontend::kHeight / 2;
constexpr int kMostSide = 16384;

// The options, in the order of their table: getopt_long's rules, as the tools'.
enum { kFullscreen, kSharp, kFill, kScale, kSize, kHelp, kVersion };
// The enum's values are positions in this table and in kValueNames, and optionNamed returns such a
// position too. An option added or moved in one must be added or moved alike in the others.
const std::vector<host::OptionSpec> kOptions = {{"fullscreen", '\0', false}, {"sharp", '\0', false},
                                                {"fill", '\0', false},       {"scale", '\0', true},
                                                {"size", '\0', true},        {"help", 'h', false},
                                                {"version", '\0', false}};
// What each option's value is called in a hint.
const char* const kValueNames[] = {nullptr, nullptr, nullptr, "N", "WxH", nullptr, nullptr};

// The window option that `word` names, whole or abbreviated as getopt_long takes
// it (up to any "="); -1 for none, or for several.
int optionNamed(const std::string& word) {
  if (word.size() < 3 || word.compare(0, 2, "--") != 0) return -1;
  // Without a "=", find gives npos; npos - 2 is still far longer than any word, so substr takes
  // the rest. "--scale=2" gives "scale".
  const std::string name = word.substr(2, word.find('=') - 2);
  int found = -1;
  for (size_t i = 0; i < kOptions.size(); ++i) {
    const std::string option = kOptions[i].name;
    if (option == name) return static_cast<int>(i);
    // The first match is kept; a second turns `found` into -2, which no later match can undo.
    // "--sc" finds scale alone, while "--s" fits sharp, scale and size and so names none. An exact
    // name returns above, whatever else it begins.
    if (option.compare(0, name.size(), name) == 0) found = found == -1 ? static_cast<int>(i) : -2;
  }
  return found < 0 ? -1 : found;
}

// Takes plain digits only, so signs, blanks and an empty text fail. Five characters are enough for
// kMostSide and keep atoi far from overflow. `number` is overwritten even when the value is out of
// range, so callers must not use it after false.
bool readNumber(const std::string& text, int least, int most, int& number) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = std::atoi(text.c_str());
  return number >= least && number <= most;
}

bool readSize(const std::string& text, int& width, int& height) {
  // The first x divides the sides; a second one lands in the height's text and fails its digit
  // check. The width may already be set when the height is refused.
  size_t by = text.find_first_of("xX");
  return by != std::string::npos && readNumber(text.substr(0, by), kLeastWidth, kMostSide, width) &&
         readNumber(text.substr(by + 1), kLeastHeight, kMostSide, height);
}

// Sets what one option says; false, with the reason in `error`, when its value
// is not one it takes.
bool apply(int option, const std::string& value, WindowCommandLine& line) {
  WindowOptions& options = line.options;
  switch (option) {
    case kFullscreen:
      options.fullscreen = true;
      break;
    case kSharp:
    case kFill:
      options.scaling = option == kFill ? frontend::Scaling::kFill : frontend::Scaling::kSharp;
      break;
    case kScale:
      // --scale and --size each clear what the other set, so the later of the two counts: after
      // `--size 800x600 --scale 2` the width is 0 and windowSizeFor goes by the scale.
      options.width = options.height = 0;
      if (readNumber(value, 1, kMostScale, options.scale)) return true;
      line.error =
          "not a --scale from 1 to " + std::to_string(kMostScale) + ": " + host::shownName(value);
      return false;
    case kSize:
      options.scale = 0;
      if (readSize(value, options.width, options.height)) return true;
      line.error = "not a --size from " + std::to_string(kLeastWidth) + "x" +
                   std::to_string(kLeastHeight) + " to " + std::to_string(kMostSide) + "x" +
                   std::to_string(kMostSide) + " (WIDTHxHEIGHT): " + host::shownName(value);
      return false;
    case kHelp:
      // The first of --help and --version is kept. Reading goes on after it, so `answer` and
      // `error` can both be set; main looks at `answer` first.
      if (line.answer == WindowCommandLine::Answer::none)
        line.answer = WindowCommandLine::Answer::help;
      break;
    case kVersion:
      if (line.answer == WindowCommandLine::Answer::none)
        line.answer = WindowCommandLine::Answer::version;
      break;
  }
  return true;
}

}  // namespace

WindowCommandLine splitCommandLine(const std::vector<std::string>& arguments) {
  WindowCommandLine line;
  // Alone, the host's own three, which no picture is called: answered.
  if (arguments.size() == 1 &&
      (arguments[0] == "-h" || arguments[0] == "--help" || arguments[0] == "--version")) {
    line.answer = arguments[0] == "--version" ? WindowCommandLine::Answer::version
                                              : WindowCommandLine::Answer::help;
    return line;
  }
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  // A lone "-" is not an option but goes to the program. A leading `--` does count: the window's
  // options are then read as an empty list, which lets a base name begin with '-'.
  const bool optionFirst = !arguments.empty() && arguments[0].size() > 1 && arguments[0][0] == '-';
  if (!optionFirst || end == arguments.end()) {
    line.programArguments = arguments;
    return line;
  }
  line.optionsRead = true;
  // Only the first `--` is taken out: from `--fill -- A -- B` the program gets A, -- and B.
  line.programArguments.assign(end + 1, arguments.end());
  std::vector<std::string> words{"vistador"};
  words.insert(words.end(), arguments.begin(), end);
  // These pointers lead into the strings of `words`, which must therefore stay unchanged until the
  // reading is done. The closing null is not counted in the length passed on, as with main's own
  // argv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<host::CommandWord> read;
  const std::string problem =
      host::readCommandLine(static_cast<int>(words.size()), argv.data(), kOptions, read);
  for (const host::CommandWord& word : read) {
    if (word.option == host::CommandWord::kOperand) {
      line.error = host::shownName(word.value) +
                   " is not one of the window's options: the base name comes after --";
      return line;
    }
    if (!apply(word.option, word.value, line)) return line;
  }
  // Set last, so that a stray operand or a refused value among the words read is reported in
  // preference to the reader's own problem.
  line.error = problem;
  return line;
}

std::string windowOptionHint(const WindowCommandLine& line) {
  const std::vector<std::string>& arguments = line.programArguments;
  if (line.optionsRead || arguments.empty() || arguments[0].size() < 2 || arguments[0][0] != '-')
    return {};
  if (optionNamed(arguments[0]) < 0)
    return "vistador: hint: " + host::shellWord(arguments[0]) +
           " is not one of the window's options, which are --fullscreen, --sharp, --fill, "
           "--scale N and --size WxH, before -- (vistador --help says more); the program took "
           "it as its base name\n";
  const int first = optionNamed(arguments[0]);
  if (first == kHelp || first == kVersion)
    return "vistador: hint: " + host::shellWord(arguments[0]) + " is answered alone (vistador " +
           (first == kHelp ? "--help" : "--version") + "); the program took it as its base name\n";
  // The command as it should have been: `--` after the leading options.
  std::string command = "vistador";
  size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const int option = optionNamed(arguments[i]);
    if (option < 0) break;
    command += " " + host::shellWord(arguments[i]);
    if (kOptions[static_cast<size_t>(option)].takesValue &&
        arguments[i].find('=') == std::string::npos)
      command += " " + (i + 1 < arguments.size() ? host::shellWord(arguments[++i])
                                                 : std::string(kValueNames[option]));
  }
  command += " --";
  if (i == arguments.size()) command += " BASE";
  for (; i < arguments.size(); ++i) command += " " + host::shellWord(arguments[i]);
  const std::string name =
      std::string("--") + kOptions[static_cast<size_t>(optionNamed(arguments[0]))].name;
  // Compared without its value, so "--scale=2" counts as the full name, while "--full" differs
  // from "--fullscreen" and the hint spells the name out.
  const std::string typed = arguments[0].substr(0, arguments[0].find('='));
  return "vistador: hint: " + host::shellWord(arguments[0]) + " is " +
         (typed == name ? "one of the window's options, which end at --"
                        : "the window's " + name + "; its options end at --") +
         ": type " + command + "\n";
}

WindowSize windowSizeFor(const WindowOptions& options, int usableWidth, int usableHeight) {
  const bool known = usableWidth > 0 && usableHeight > 0;
  const std::string area =
      known ? std::to_string(usableWidth) + " x " + std::to_string(usableHeight) : "";
  WindowSize size;
  // A width other than 0 means --size was given, as readSize accepts none below kLeastWidth.
  if (options.width != 0) {
    // Each side is cut by itself, so the shape may change: 1920x1080 on a usable 1366 x 728 gives
    // 1366 x 728. The least size is applied last and wins even where the display has less room.
    size.width =
        known ? std::max(kLeastWidth, std::min(options.width, usableWidth)) : options.width;
    size.height =
        known ? std::max(kLeastHeight, std::min(options.height, usableHeight)) : options.height;
    if (size.width != options.width || size.height != options.height)
      size.note = "vistador: --size " + std::to_string(options.width) + "x" +
                  std::to_string(options.height) + " is larger than the display's usable " + area +
                  ": the window is " + std::to_string(size.width) + " x " +
                  std::to_string(size.height) + "\n";
    return size;
  }
  const int asked = options.scale != 0 ? options.scale : 2;
  int scale = asked;
  // Whole divisions, of which the tighter side decides: 1366 x 728 has room for 2 widths but 1
  // height, so the scale is 1. With the area unknown, the scale asked for stands.
  if (known)
    scale = std::min({asked, usableWidth / frontend::kWidth, usableHeight / frontend::kHeight});
  if (scale >= 1) {
    size.width = scale * frontend::kWidth;
    size.height = scale * frontend::kHeight;
  } else {
    // Smaller than 640 x 480: the largest 4:3 size it has room for.
    size.width = std::max(kLeastWidth, std::min(usableWidth, usableHeight * 4 / 3));
    size.height = size.width * 3 / 4;
  }
  // Tests options.scale, not `asked`, so that the default of 2 shrinks without a note. At scale 0
  // the note gives only the pixels, since no --scale value would name that size.
  if (options.scale != 0 && scale != asked)
    size.note = "vistador: --scale " + std::to_string(asked) + " (" +
                std::to_string(asked * frontend::kWidth) + " x " +
                std::to_string(asked * frontend::kHeight) +
                ") is larger than the display's usable " + area + ": the window is " +
                std::to_string(size.width) + " x " + std::to_string(size.height) +
                (scale >= 1 ? ", --scale " + std::to_string(scale) : std::string()) + "\n";
  return size;
}
