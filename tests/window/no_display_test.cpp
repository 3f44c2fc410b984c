// The window's program where there is no display to open the window on: the
// paths that need none behave as ever, the others fail saying why.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/support.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

TEST(Window, WithoutADisplayOnlyTheWindowsPathsFail) {
  test::TempDir dir;
  const std::string noDisplay =
      "vistador: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
      "run it on a desktop or under xvfb-run\n";
  // A display left over from another session, over ssh say: nothing answers.
  const std::string staleX = "DISPLAY=:4242", staleWayland = "WAYLAND_DISPLAY=" + dir.file("gone");
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4242"));
  const std::string noAnswer = "vistador: no display answers at ";
  auto missing = [](const std::string& picture) {
    return "Error:\r\nImage file:" + picture + "\r\nFile Not Found!\r\n";
  };
  const std::string shouting = dir.write("LOUD.VGA", test::patternPicture());
  dir.write("LOUD.PAL", test::patternPalette());
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
    std::string output;
    std::string errors;  // how standard error starts
  };
  const Case cases[] = {
      {{}, {}, 0, "Usage:vistador [vga filename]\r\nFor Example: vistador jupiter\r\n", ""},
      {{"missing"}, {}, 0, "Error:\r\nImage file:missing.vga\r\nFile Not Found!\r\n", ""},
      {{kSample}, {}, 1, "", noDisplay},
      {{kSample}, {staleX}, 1, "", noAnswer + "DISPLAY=:4242 "},
      {{kSample}, {staleWayland, "XDG_RUNTIME_DIR=" + dir.path()}, 1, "", noAnswer + staleWayland},
      {{kSample}, {staleX, staleWayland}, 1, "", noAnswer + "DISPLAY=:4242 "},
      // The host build's own options alone; anything else is the program's.
      {{"--version"}, {}, 0, "vistador 1.0.0\n", ""},
      {{"--help"}, {}, 0, "Usage: vistador BASE\n", ""},
      {{"-h"}, {}, 0, "Usage: vistador BASE\n", ""},
      {{"--help", "x"},
       {},
       0,
       "Error:\r\nImage file:--help.vga\r\nFile Not Found!\r\n",
       "vistador: hint: --help is answered alone (vistador --help); the program took it as its "
       "base name\n"},
      // A mistyped option: the program's File Not Found!, and what the options are.
      {{"--forse", "x"},
       {},
       0,
       missing("--forse.vga"),
       "vistador: hint: --forse is not one of the window's options, which are --fullscreen,"},
      {{"--forse", "--", "x"}, {}, 64, "", "vistador: unknown option --forse\n"},
      // The window's options up to --, the program's arguments after it; without
      // an option first, every argument is the program's, with a hint when the
      // name was meant otherwise.
      {{"--fill", "--", kSample}, {}, 1, "", noDisplay},
      {{"--sharp", "--", "--fill", "x"}, {}, 0, missing("--fill.vga"), ""},
      {{"--fullscreen", "my picture"},
       {},
       0,
       missing("--fullscreen.vga"),
       "vistador: hint: --fullscreen is one of the window's options, which end at --: type "
       "vistador --fullscreen -- 'my picture'\n"},
      {{"--", "x"}, {}, 0, missing("x.vga"), ""},  // -- ends no option
      {{"x", "--fill", "--"}, {}, 0, missing("x.vga"), ""},
      {{"--scale=9", "--", "x"}, {}, 64, "", "vistador: not a --scale from 1 to 8: 9\n"},
      {{"--size", "--", "x"}, {}, 64, "", "vistador: --size needs a value\n"},
      {{"--fill", "-f", "--", "x"},
       {},
       64,
       "",
       "vistador: unknown option -f\nUsage: vistador BASE\n  or:  vistador WINDOW-OPTION... -- "
       "BASE\nTry 'vistador --help' for more.\n"},
      // BASE.vga or BASE.pal for BASE: the program's bytes, then a hint.
      {{kSample + ".vga"},
       {},
       0,
       missing(kSample + ".vga.vga"),
       "vistador: hint: " + kSample +
           ".vga is the picture file; the program adds .vga and .pal "
           "itself: type " +
           kSample + "\n"},
      {{kSample + ".pal", "x"},
       {},
       0,
       missing(kSample + ".pal.vga"),
       "vistador: hint: " + kSample + ".pal is the palette file;"},
      {{"jupiter.vga"}, {}, 0, missing("jupiter.vga.vga"), ""},  // not here: no hint
      // Its ending in capitals, where the program's small letters find nothing.
      {{shouting},
       {},
       0,
       missing(shouting + ".vga"),
       "vistador: hint: " + shouting +
           " is the picture file; the program adds .vga and .pal itself, in small letters: name "
           "the files " +
           dir.file("LOUD.vga") + " and " + dir.file("LOUD.pal") + ", then type " +
           dir.file("LOUD") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments[0]);
    test::Launch launch;
    launch.command = {VISTADOR_PATH};
    launch.command.insert(launch.command.end(), c.arguments.begin(), c.arguments.end());
    launch.environment = {"PATH=/usr/bin:/bin"};
    launch.environment.insert(launch.environment.end(), c.environment.begin(), c.environment.end());
    launch.standardOutput = dir.file("stdout");
    launch.standardError = dir.file("stderr");
    EXPECT_EQ(test::Child(launch).wait(), c.status);
    std::string output = test::readFile(dir.file("stdout"));
    if (c.arguments == std::vector<std::string>{"--help"} ||
        c.arguments == std::vector<std::string>{"-h"})
      output = output.substr(0, output.find('\n') + 1);
    EXPECT_EQ(output, c.output);
    std::string errors = test::readFile(dir.file("stderr"));
    EXPECT_EQ(errors.substr(0, c.errors.size()), c.errors);
    EXPECT_EQ(errors.empty(), c.errors.empty()) << errors;
  }
}

}  // namespace
