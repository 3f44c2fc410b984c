// The built programs from the outside: vistador and vistador-record as a script
// would run them, and the sample picture's zoom as it was checked by eye.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

using test::Outcome;

Outcome runBinary(const std::string& path, const std::vector<std::string>& arguments,
                  bool closeStandardOutput = false) {
  test::Launch launch;
  launch.command = {path};
  launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
  launch.closeStandardOutput = closeStandardOutput;
  return test::runToEnd(launch);
}

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

TEST(Binaries, VistadorPathsFromATerminal) {
  Outcome usage = runBinary(VISTADOR_PATH, {});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.output, "Usage:vistador [vga filename]\r\nFor Example: vistador jupiter\r\n");
  Outcome missing = runBinary(VISTADOR_PATH, {"no-such-picture"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.output, "Error:\r\nImage file:no-such-picture.vga\r\nFile Not Found!\r\n");
  // With standard output closed the first line fails: invalid handle.
  EXPECT_EQ(runBinary(VISTADOR_PATH, {}, true).status, 6);
  // ...also when files are opened before it, which must not take descriptor 1.
  EXPECT_EQ(runBinary(VISTADOR_RECORD_PATH, {"--text-only", kSample}, true).status, 6);
}

TEST(Binaries, RecorderRunsTheFatalPathsWithTheProgramsBytes) {
  test::TempDir dir;
  std::string base = test::writeAssets(dir, {1, 2}, test::patternPalette());
  Outcome outcome = runBinary(VISTADOR_RECORD_PATH, {base, "--frame", "1", "--out", dir.file("f")});
  EXPECT_EQ(outcome.status, 100);
  EXPECT_EQ(outcome.output,
            test::crlf(test::introLines(base)) + "Runtime error 100 at 0002:0050.\r\n");
  EXPECT_FALSE(std::ifstream(dir.file("f-1.png")).good());
  EXPECT_EQ(runBinary(VISTADOR_RECORD_PATH, {base, "--frame", "x"}).status, 64);
  EXPECT_EQ(runBinary(VISTADOR_RECORD_PATH, {base, "--frame", "1"}).status, 64);
}

// A name typed with its extension (as a shell completes it): the program's bytes
// and status as ever, and a hint on standard error only when the name is an
// existing picture or palette file that the program did not take.
TEST(Binaries, RecorderHintsAtANameTypedWithItsExtension) {
  test::TempDir dir;
  const std::string typed = dir.write("typed.PAL", test::patternPalette());
  const std::string half = dir.write("half.PAL", test::patternPalette());
  dir.write("half.pal", test::patternPalette());
  // found.vga is there, and so are found.vga.vga and found.vga.pal: the program's.
  const std::string found =
      test::writeAssets(dir, test::patternPicture(), test::patternPalette(), "found.vga");
  dir.write("found.vga", test::patternPicture());
  dir.write(".vga", test::patternPicture());
  std::filesystem::create_directory(dir.file("folder.vga"));
  auto missing = [](const std::string& base) {
    return "Error:\r\nImage file:" + base + ".vga\r\nFile Not Found!\r\n";
  };
  auto paletteHint = [&](const std::string& typedName, const std::string& base) {
    return "vistador-record: hint: " + typedName +
           " is the palette file; the program adds .vga and .pal itself, in small letters: "
           "name the files " +
           dir.file(base + ".vga") + " and " + dir.file(base + ".pal") + ", then type " +
           dir.file(base) + "\n";
  };
  struct Case {
    std::string base, output, errors;
  };
  const Case cases[] = {
      // Its ending in capitals: the program adds small letters, so the files
      // need other names before the base name reaches them.
      {typed, missing(typed), paletteHint(typed, "typed")},
      // The palette in small letters is not enough: the picture is not there.
      {half, missing(half), paletteHint(half, "half")},
      {found, test::crlf(test::introLines(found)) + "Vistador v1.0:Program terminated\r\n", ""},
      {dir.file("absent.vga"), missing(dir.file("absent.vga")), ""},
      {dir.file("folder.vga"), missing(dir.file("folder.vga")), ""},
      // A file called .vga alone is no base name's picture: there is nothing to type.
      {".vga", missing(".vga"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    test::Launch launch;
    launch.command = {VISTADOR_RECORD_PATH, "--text-only", c.base};
    launch.directory = dir.path();
    launch.standardError = dir.file("errors");
    Outcome outcome = test::runToEnd(launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(test::readFile(dir.file("errors")), c.errors);
  }
}

TEST(Binaries, RecordedFramesAreThePicturesOnShow) {
  test::TempDir dir;
  Outcome outcome = runBinary(VISTADOR_RECORD_PATH, {kSample, "--frame", "200", "--frame", "1",
                                                     "--out", dir.file("f"), "--scan-lines"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output,
            test::crlf(test::introLines(kSample)) + "Vistador v1.0:Program terminated\r\n");

  // The same frames, rendered in this process.
  std::map<uint32_t, std::vector<uint8_t>> rendered;
  record::ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.frames = {1, 200};
  session.onFrame = [&](uint32_t frame) {
    rendered[frame] = pc::probes::rgbPixels(pc::graphicsPicture());
  };
  EXPECT_EQ(session.run({kSample}), 0);
  ::close(session.standardOutput);
  EXPECT_EQ(session.framesDrawn, 200u);

  // Each frame's number as wide as the widest's.
  for (const auto& [frame, name] : {std::pair{1u, "f-001.png"}, std::pair{200u, "f-200.png"}}) {
    SCOPED_TRACE(frame);
    test::RgbImage png = test::readPng(dir.file(name));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 400);
    EXPECT_EQ(png.pixels, rendered[frame]);
  }
  // Frame 1 of the sample, as looked at in docs/jupiter-frame-1.png.
  const std::vector<uint8_t>& first = rendered[1];
  EXPECT_EQ(test::fnv1a(first.data(), first.size()), VISTADOR_FRAME_1_CHECKSUM);
}

TEST(Binaries, SampleAssetsAreWhatTheGeneratorMakes) {
  test::TempDir dir;
  EXPECT_EQ(runBinary(MAKE_SAMPLE_PATH, {dir.path()}).status, 0);
  for (const char* name : {"jupiter.vga", "jupiter.pal"}) {
    std::string a = test::readFile(dir.file(name));
    std::string b = test::readFile(VISTADOR_SOURCE_DIR "/assets/" + std::string(name));
    EXPECT_EQ(a, b) << name;
    EXPECT_FALSE(a.empty());
  }
}

}  // namespace
