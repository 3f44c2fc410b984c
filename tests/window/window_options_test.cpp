// The window's options against the program's arguments, and where each scaling
// puts the picture.
#include "shells/window/window_options.h"

#include <gtest/gtest.h>

namespace {

using frontend::Scaling;
using Arguments = std::vector<std::string>;

// The `--` decides whose the arguments are. When they open with an option and a `--` follows, the
// part before it is the window's and the part after it goes to the program untouched, even a
// second `--` or an empty string. Without a `--`, or with a plain name first, the program gets
// everything. A leading `--` is dropped, but just the first one.
TEST(WindowOptions, OnlyOptionsFirstAndUpToDashDashAreTheWindows) {
  struct Case {
    Arguments arguments;
    Arguments program;  // what the program gets
    bool fullscreen;
    // Empty when neither --sharp nor --fill was given, which is different from asking for one: the
    // default depends on full screen.
    std::optional<Scaling> scaling;
    // Zero stands for not given. --scale and --size count as one kind, so the later one sets the
    // earlier back to zero: --size=800x600 --scale=8 leaves 8, 0, 0.
    int scale, width, height;
  };
  const Case cases[] = {
      {{"pic"}, {"pic"}, false, {}, 0, 0, 0},
      {{"--fill"}, {"--fill"}, false, {}, 0, 0, 0},  // no --: a base name
      {{"--fill", "pic"}, {"--fill", "pic"}, false, {}, 0, 0, 0},
      {{"--", "pic"}, {"pic"}, false, {}, 0, 0, 0},  // no option: -- ends none
      {{"--", "--"}, {"--"}, false, {}, 0, 0, 0},
      {{"-h", "pic"}, {"-h", "pic"}, false, {}, 0, 0, 0},  // no --: a base name
      {{"pic", "--fill", "--"}, {"pic", "--fill", "--"}, false, {}, 0, 0, 0},
      {{"--fullscreen", "--fill", "--scale", "3", "--", "--sharp", "--"},
       {"--sharp", "--"},
       true,
       Scaling::kFill,
       3,
       0,
       0},
      {{"--sharp", "--size=1000X400", "--"}, {}, false, Scaling::kSharp, 0, 1000, 400},
      // The last of each kind counts.
      {{"--fill", "--sharp", "--scale=2", "--size", "800x600", "--", "p"},
       {"p"},
       false,
       Scaling::kSharp,
       0,
       800,
       600},
      {{"--size=800x600", "--scale=8", "--", ""}, {""}, false, {}, 8, 0, 0},
      // getopt_long's rules, as the tools': abbreviations, a value after = or not.
      {{"--full", "--sc=2", "--fil", "--", "p"}, {"p"}, true, Scaling::kFill, 2, 0, 0},
      {{"--si", "640x480", "--sh", "--", "p"}, {"p"}, false, Scaling::kSharp, 0, 640, 480},
      // From the least size, 320 x 240, to five digits a side.
      {{"--size=320x240", "--"}, {}, false, {}, 0, 320, 240},
      {{"--size=10000x7500", "--"}, {}, false, {}, 0, 10000, 7500},
      {{"--size=16384x16384", "--"}, {}, false, {}, 0, 16384, 16384},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    WindowCommandLine split = splitCommandLine(c.arguments);
    // An expected error is empty here, so a refused option shows its message in the failure.
    EXPECT_EQ(split.error, "");
    EXPECT_EQ(split.programArguments, c.program);
    EXPECT_EQ(split.options.fullscreen, c.fullscreen);
    EXPECT_EQ(split.options.scaling, c.scaling);
    EXPECT_EQ(split.options.scale, c.scale);
    EXPECT_EQ(split.options.width, c.width);
    EXPECT_EQ(split.options.height, c.height);
  }
}

// Compares the message alone; what the other fields hold after an error is not laid down here.
TEST(WindowOptions, BadOptionsAreSaidAndTheRunGoesNoFurther) {
  const std::string size = "not a --size from 320x240 to 16384x16384 (WIDTHxHEIGHT): ";
  // The sizes sit one step outside each limit: 319 and 239 below, 16385 above. A sign is refused
  // even where the number would be in range (+2), and a `--` right after --scale ends the options
  // and is not taken as the value. An ambiguous abbreviation lists each option it could mean.
  const std::pair<Arguments, std::string> cases[] = {
      {{"--scale=0", "--", "p"}, "not a --scale from 1 to 8: 0"},
      {{"--scale", "+2", "--", "p"}, "not a --scale from 1 to 8: +2"},
      {{"--scale", "--", "p"}, "--scale needs a value"},
      {{"--size=319x240", "--", "p"}, size + "319x240"},
      {{"--size=640", "--", "p"}, size + "640"},
      {{"--size=99999x480", "--"}, size + "99999x480"},
      {{"--size=320x239", "--"}, size + "320x239"},
      {{"--size=16385x480", "--"}, size + "16385x480"},
      // A name with a newline is shown as a shell reads it back.
      {{"--size", "640\nx480", "--"}, size + "$'640\\nx480'"},
      {{"--fill=yes", "--", "p"}, "--fill takes no value"},
      {{"--fill", "pic", "--"},
       "pic is not one of the window's options: the base name comes after --"},
      // A mistyped option, or one that names several, before --.
      {{"--forse", "--", "x"}, "unknown option --forse"},
      {{"--s", "--", "x"}, "ambiguous option --s: --sharp, --scale, --size"},
      {{"-x", "--", "x"}, "unknown option -x"},
  };
  for (const auto& [arguments, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(splitCommandLine(arguments).error, error);
  }
}

// Help and version are answered when they stand alone or come before the `--`. With another
// argument and no `--`, as in -h p, they belong to the program, so the answer is none.
TEST(WindowOptions, HelpAndVersionAreAnsweredAloneOrAmongTheOptions) {
  using Answer = WindowCommandLine::Answer;
  const std::pair<Arguments, Answer> cases[] = {
      {{"-h"}, Answer::help},
      {{"--help"}, Answer::help},
      {{"--version"}, Answer::version},
      {{"--fill", "-h", "--", "p"}, Answer::help},
      {{"--vers", "--"}, Answer::version},
      {{"-h", "p"}, Answer::none},  // the program's
      {{"p", "--help"}, Answer::none},
  };
  for (const auto& [arguments, answer] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(splitCommandLine(arguments).answer, answer);
  }
}

// A hint is for a command whose first argument looks like an option but which has no `--`, so that
// the program took it as its base name. If the option is known, the hint gives the command to
// type, quoted for a shell, with the abbreviation as typed and WxH or BASE where something is
// lacking. If not, it lists the options. Otherwise the hint is empty.
TEST(WindowOptions, HintsSayHowToWriteTheCommand) {
  const std::pair<Arguments, std::string> cases[] = {
      {{"--fullscreen", "--scale", "2", "my pic"},
       "vistador: hint: --fullscreen is one of the window's options, which end at --: type "
       "vistador --fullscreen --scale 2 -- 'my pic'\n"},
      {{"--size"},
       "vistador: hint: --size is one of the window's options, which end at --: type "
       "vistador --size WxH -- BASE\n"},
      {{"--full", "pic"},
       "vistador: hint: --full is the window's --fullscreen; its options end at --: type "
       "vistador --full -- pic\n"},
      {{"--forse", "x"},
       "vistador: hint: --forse is not one of the window's options, which are --fullscreen, "
       "--sharp, --fill, --scale N and --size WxH, before -- (vistador --help says more); the "
       "program took it as its base name\n"},
      // An abbreviation of several options (two, or three) is none of them.
      {{"--f", "x"},
       "vistador: hint: --f is not one of the window's options, which are --fullscreen, "
       "--sharp, --fill, --scale N and --size WxH, before -- (vistador --help says more); the "
       "program took it as its base name\n"},
      {{"--s", "x"},
       "vistador: hint: --s is not one of the window's options, which are --fullscreen, "
       "--sharp, --fill, --scale N and --size WxH, before -- (vistador --help says more); the "
       "program took it as its base name\n"},
      {{"--", "--"}, ""},                // the window's options were read: none
      {{"--fill", "--", "--fill"}, ""},  // the window's options were read
      {{"pic", "--fill"}, ""},
      {{}, ""},
  };
  for (const auto& [arguments, hint] : cases) {
    SCOPED_TRACE(hint);
    EXPECT_EQ(windowOptionHint(splitCommandLine(arguments)), hint);
  }
}

// Covers both ways of shrinking. A scale steps down to a whole multiple that fits: 3 needs 1440
// rows, 1050 are usable, so it becomes 2 (1280 x 960). When even 640 x 480 is too large, the
// window keeps 4:3: 420 rows give 420 * 4 / 3 = 560 columns. A --size has each side cut on its
// own, so 800x600 in 1024 x 280 becomes 800 x 280.
TEST(WindowOptions, TheWindowIsNeverLargerThanTheDisplaysUsableArea) {
  struct Case {
    Arguments arguments;  // the window's options
    int usableWidth, usableHeight;
    int width, height;
    // Empty when the window is as asked. The default size shrinks without a note, since nobody
    // asked for it.
    std::string note;
  };
  const Case cases[] = {
      {{}, 1920, 1050, 1280, 960, ""},  // the default: twice where there is room
      {{}, 1366, 738, 640, 480, ""},    // else once
      {{}, 0, 0, 1280, 960, ""},        // no display's area known
      {{"--scale=3"}, 2560, 1440, 1920, 1440, ""},
      {{"--scale=3"},
       1920,
       1050,
       1280,
       960,
       "vistador: --scale 3 (1920 x 1440) is larger than the display's usable 1920 x 1050: the "
       "window is 1280 x 960, --scale 2\n"},
      {{"--scale=2"},
       800,
       560,
       640,
       480,
       "vistador: --scale 2 (1280 x 960) is larger than the display's usable 800 x 560: the "
       "window is 640 x 480, --scale 1\n"},
      {{"--scale=1"},
       600,
       420,
       560,
       420,
       "vistador: --scale 1 (640 x 480) is larger than the display's usable 600 x 420: the window "
       "is 560 x 420\n"},
      {{"--size=3000x2000"},
       1920,
       1050,
       1920,
       1050,
       "vistador: --size 3000x2000 is larger than the display's usable 1920 x 1050: the window is "
       "1920 x 1050\n"},
      {{"--size=1000x700"}, 1920, 1050, 1000, 700, ""},
      {{"--size=800x600"},
       1024,
       280,
       800,
       280,
       "vistador: --size 800x600 is larger than the display's usable 1024 x 280: the window is "
       "800 x 280\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " on " + std::to_string(c.usableWidth));
    Arguments arguments = c.arguments;
    // Without the closing `--` the options would go to the program and the window's would stay at
    // their defaults. The empty case becomes a lone `--`, which sets nothing.
    arguments.push_back("--");
    const WindowCommandLine line = splitCommandLine(arguments);
    ASSERT_EQ(line.error, "");
    const WindowSize size = windowSizeFor(line.options, c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(size.note, c.note);
  }
}

// The first two checks need scaling still unset, as the default follows the argument: sharp for
// false, fill for true. Once set, the choice wins over either, so the later checks pair each
// choice with the opposite default.
TEST(WindowOptions, FullScreenFillsUnlessSharpIsAsked) {
  WindowOptions options;
  EXPECT_EQ(options.scalingFor(false), Scaling::kSharp);
  EXPECT_EQ(options.scalingFor(true), Scaling::kFill);
  options.scaling = Scaling::kSharp;
  EXPECT_EQ(options.scalingFor(true), Scaling::kSharp);
  options.scaling = Scaling::kFill;
  EXPECT_EQ(options.scalingFor(false), Scaling::kFill);
}

TEST(PicturePlacement, FillIsTheLargestFourByThreeSharpTheLargestMultiple) {
  struct Case {
    int width, height;
    // Left, top, width and height of the picture within the window.
    frontend::Placement sharp, fill;
  };
  // At 1920 x 1080, sharp takes the smaller of 1920 / 640 = 3 and 1080 / 480 = 2, so 1280 x 960
  // with margins of 320 and 60. Fill is bound by the height: 1080 * 4 / 3 = 1440 wide, with 240
  // left at each side. Odd margins round down: 500 x 500 leaves 125 rows, so the top is 62. A side
  // of zero gives a default placement, not a division by zero.
  const Case cases[] = {
      {1920, 1080, {320, 60, 1280, 960}, {240, 0, 1440, 1080}},
      {1366, 768, {363, 144, 640, 480}, {171, 0, 1024, 768}},
      {1280, 1024, {0, 32, 1280, 960}, {0, 32, 1280, 960}},
      {500, 500, {0, 62, 500, 375}, {0, 62, 500, 375}},  // below 640 x 480: both fill
      {0, 480, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(frontend::placePicture(c.width, c.height, Scaling::kSharp), c.sharp);
    EXPECT_EQ(frontend::placePicture(c.width, c.height, Scaling::kFill), c.fill);
  }
}

}  // namespace
