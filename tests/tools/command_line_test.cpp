// The tools' command lines as users of other command-line tools type them: the
// spellings they took before and getopt_long's, side by side, the names the
// frames get, the converter's image from standard input, and every success line
// on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/tool_runs.h"

namespace {

// A base name without an extension: the program adds ".vga" and the rest itself, while kPhoto
// below is a whole file name. VISTADOR_SOURCE_DIR must be a string literal for the two pieces to
// join.
const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kPhoto = VISTADOR_SOURCE_DIR "/docs/gallery/lakeside-photo.png";

// Each "@" in `text` as the folder's path.
std::string placed(std::string text, const test::TempDir& dir) {
  // The search resumes at the start of the path just put in, so the folder's path must itself hold
  // no '@'.
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
    text.replace(at, 1, dir.path());
  return text;
}

// The tables are built before any folder exists, so their words carry '@' until each case has its
// own folder.
std::vector<std::string> placed(const std::vector<std::string>& words, const test::TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& word : words) out.push_back(placed(word, dir));
  return out;
}

TEST(CommandLineSpellings, TheRecordersOldSpellingsAndGetoptsWriteTheSameFrames) {
  struct Case {
    std::vector<std::string> arguments;  // after the sample's base name; "@" the folder
    std::set<std::string> written;
    std::string says;    // the last line on standard error; "" for none at all
    bool copied = true;  // the program's text on standard output
    // In the folder before the run: files, and folders (ending in '/').
    std::set<std::string> present = {};
    bool posixlyCorrect = false;  // run with POSIXLY_CORRECT=1
  };
  const Case cases[] = {
      // The spellings of before.
      {{"--out", "@/p", "--frame", "1", "--frame", "3"},
       {"p-1.png", "p-3.png"},
       "wrote 2 pictures, @/p-1.png ... @/p-3.png"},
      {{"--from", "1", "--to", "3", "--out", "@/p", "--png", "--scale", "2"},
       {"p-1.png", "p-2.png", "p-3.png"},
       "wrote 3 pictures, @/p-1.png ... @/p-3.png"},
      {{"--gif", "@/z.gif", "--from", "0", "--to", "2", "--aspect", "--jobs", "2"},
       {"z.gif"},
       "wrote @/z.gif: 3 frames"},
      // getopt_long's: values after '=', one-letter options, several together, a
      // value attached, abbreviations.
      {{"--frame=2", "--out=@/p"}, {"p-2.png"}, "wrote @/p-2.png"},
      {{"-o", "@/p", "--frame", "2", "-f"}, {"p-2.png"}, "wrote @/p-2.png"},
      {{"-o@/p", "--frame", "2"}, {"p-2.png"}, "wrote @/p-2.png"},
      {{"-qfo", "@/p", "--frame=2"}, {"p-2.png"}, "", false},
      {{"--fra", "2", "--ou", "@/p", "--quiet"}, {"p-2.png"}, "", false},
      // Quiet, but the program's text kept for a script that reads it.
      {{"-q", "--console", "--frame=2", "-o@/p"}, {"p-2.png"}, ""},
      {{"-j2", "--gif=@/z.gif", "--from=0", "--to=1"}, {"z.gif"}, "wrote @/z.gif: 2 frames"},
      // Frame numbers as wide as the widest frame's; a folder; a pattern.
      {{"--out", "@/p", "--frame", "9", "--frame", "10", "--frame", "100"},
       {"p-009.png", "p-010.png", "p-100.png"},
       "wrote 3 pictures, @/p-009.png ... @/p-100.png"},
      {{"--out", "@/p", "--from", "0", "--to", "12", "--step", "5"},
       {"p-00.png", "p-05.png", "p-10.png"},
       "wrote 3 pictures, @/p-00.png ... @/p-10.png"},
      // The widest frame written, not --to.
      {{"--out", "@/p", "--from", "95", "--to", "100", "--step", "4"},
       {"p-95.png", "p-99.png"},
       "wrote 2 pictures, @/p-95.png ... @/p-99.png"},
      // Another width's name is no frame's: left alone, never in the way.
      {{"--out", "@/p", "--frame", "7", "--frame", "100"},
       {"p-07.png", "p-007.png", "p-100.png"},
       "wrote 2 pictures, @/p-007.png ... @/p-100.png",
       true,
       {"p-07.png"}},
      {{"--gif", "@/p07", "--out", "@/p%03d", "--from", "7", "--to", "8"},
       {"p07", "p007", "p008"},
       "wrote @/p07: 2 frames"},
      {{"--out", "@/", "--from", "9", "--to", "10"},
       {"frame-09.png", "frame-10.png"},
       "wrote 2 pictures, @/frame-09.png ... @/frame-10.png"},
      // A name ending in ".." is a folder too.
      {{"--out", "@/sub/..", "--frame", "7"},
       {"sub", "frame-7.png"},
       "wrote @/sub/../frame-7.png",
       true,
       {"sub/"}},
      {{"--out", "@/shot%04d.png", "--frame", "7"}, {"shot0007.png"}, "wrote @/shot0007.png"},
      {{"--out", "@/%d%%.png", "--frame", "7"}, {"7%.png"}, "wrote @/7%.png"},
      {{"--out", "@/100%%", "--frame", "7"}, {"100%-7.png"}, "wrote @/100%-7.png"},
      // Every '%' as printf reads it: the frame's number in decimal, however
      // spelt, and %% for a '%'.
      {{"--out", "@/j%i.png", "--frame", "7"}, {"j7.png"}, "wrote @/j7.png"},
      {{"--out", "@/k%u.png", "--frame", "7"}, {"k7.png"}, "wrote @/k7.png"},
      {{"--out", "@/l%ld.png", "--frame", "7"}, {"l7.png"}, "wrote @/l7.png"},
      {{"--out", "@/m%1d.png", "--frame", "17"}, {"m17.png"}, "wrote @/m17.png"},
      {{"--out", "@/n%0010d.png", "--frame", "7"}, {"n0000000007.png"}, "wrote @/n0000000007.png"},
      {{"--out", "@/n%010u.png", "--frame", "7"}, {"n0000000007.png"}, "wrote @/n0000000007.png"},
      {{"--out", "@/o%%d", "--frame", "7"}, {"o%d-7.png"}, "wrote @/o%d-7.png"},
      // A name ending in .png: itself for one frame, as ImageMagick writes one;
      // the prefix before .png for more.
      {{"--out", "@/shot.png", "--frame", "3"}, {"shot.png"}, "wrote @/shot.png"},
      {{"--out", "@/shot.PNG", "--from", "3", "--to", "4"},
       {"shot-3.png", "shot-4.png"},
       "wrote 2 pictures, @/shot-3.png ... @/shot-4.png"},
      // A duration: 35 frames a second, rounded, from the zoom's first frame or
      // from --from.
      {{"--seconds", "0.1", "-o", "@/s"},
       {"s-1.png", "s-2.png", "s-3.png", "s-4.png"},
       "wrote 4 pictures, @/s-1.png ... @/s-4.png"},
      {{"--from=10", "--seconds=.05", "-o", "@/s"},
       {"s-10.png", "s-11.png"},
       "wrote 2 pictures, @/s-10.png ... @/s-11.png"},
      // Options after the base name, in their place even where getopt would stop
      // at the first operand.
      {{"--frame", "3", "-o", "@/p"}, {"p-3.png"}, "wrote @/p-3.png", true, {}, true},
      // An abbreviation with its value after '='.
      {{"--fra=3", "--o=@/p"}, {"p-3.png"}, "wrote @/p-3.png"},
  };
  const std::string programOutput =
      test::crlf(test::introLines(kSample)) + "Vistador v1.0:Program terminated\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    test::TempDir dir;
    for (const std::string& name : c.present) {
      if (name.back() == '/')
        ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0700), 0);
      else
        dir.write(name, test::Bytes{'o', 'l', 'd'});
    }
    std::vector<std::string> arguments{kSample};
    for (const std::string& word : placed(c.arguments, dir)) arguments.push_back(word);
    if (c.posixlyCorrect) ::setenv("POSIXLY_CORRECT", "1", 1);
    tools::Run outcome = tools::run(VISTADOR_RECORD_PATH, arguments);
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // Standard output is the program's, byte for byte, or nothing on a quiet run;
    // the tool's lines go to standard error.
    EXPECT_EQ(outcome.output, c.copied ? programOutput : "");
    EXPECT_EQ(tools::listing(dir.path()), c.written);
    if (c.says.empty()) {
      EXPECT_EQ(outcome.errors, "");
    } else {
      EXPECT_EQ(outcome.errors.rfind("vistador-record: " + placed(c.says, dir), 0), 0u)
          << outcome.errors;
    }
  }
}

TEST(CommandLineSpellings, TheProgramsOwnArgumentsComeAfterTheEndOfOptions) {
  test::TempDir dir;
  // "-name" after "--" is the program's base name, which it looks for as ever.
  tools::Run dash = tools::run(VISTADOR_RECORD_PATH, {"--text-only", "--", "-name"});
  EXPECT_EQ(dash.status, 0) << dash.errors;
  EXPECT_NE(dash.output.find("-name.vga"), std::string::npos) << dash.output;
  EXPECT_EQ(dash.errors, "");
  // Options before it, and a lone "-" is an argument anywhere.
  tools::Run lone = tools::run(VISTADOR_RECORD_PATH, {"-o", dir.file("p"), "--frame", "1", "-"});
  EXPECT_EQ(lone.status, 1);
  EXPECT_NE(lone.output.find("Image file:-.vga"), std::string::npos) << lone.output;
}

TEST(CommandLineSpellings, BadSpellingsSayWhatWasWrongAndWriteNothing) {
  const std::string kPattern =
      "; a pattern holds one %d (or %i, %u), zero-padded as %04d (up to 10 digits), and %% for "
      "each %";
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::string says;
  };
  // A frame written to `name`, which --out refuses for `why`.
  auto badOut = [&](const std::string& name, const std::string& why) {
    return Case{VISTADOR_RECORD_PATH,
                {kSample, "--frame", "1", "-o", name},
                "not a name for --out: " + name + ": " + why + kPattern};
  };
  const Case cases[] = {
      {VISTADOR_RECORD_PATH,
       {kSample, "--force=yes", "-o", "@/p", "--frame", "1"},
       "--force takes no value"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--fr", "1", "-o", "@/p"},
       "ambiguous option --fr: --frame, --from"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--fr=1", "-o", "@/p"},
       "ambiguous option --fr: --frame, --from"},
      // The first of a tool's long options, as any other.
      {MAKE_SAMPLE_PATH, {"--help=me", "@"}, "--help takes no value"},
      {VISTADOR_RECORD_PATH, {kSample, "-z"}, "unknown option -z"},
      {VISTADOR_RECORD_PATH, {kSample, "--frame", "1", "-o"}, "--out needs a value"},
      // A '%' that is not the frame's number, nor %%.
      badOut("@/p%4d.png", "%4d pads with spaces (%04d pads with zeros)"),
      badOut("@/p%d-%d.png", "more than one number"),
      badOut("@/p%-5d.png", "%-5d has the flag -, which a frame's number does not take"),
      badOut("@/p%*d.png", "%*d takes its width from printf's arguments"),
      badOut("@/p%s.png", "%s is not a frame's number in decimal"),
      badOut("@/p%n", "%n is not a frame's number in decimal"),
      badOut("@/100%", "a % at the end"),
      badOut("@/p%011d", "%011d pads to more than 10 digits"),
      // An output named for another kind than it is.
      {VISTADOR_RECORD_PATH,
       {kSample, "--frame", "1", "-o", "@/shot.jpg"},
       "--out writes PNG pictures: @/shot.jpg is the name of a JPEG picture"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/zoom.png", "--from=1", "--to=2"},
       "--gif writes a GIF: @/zoom.png is the name of a PNG picture"},
      {VISTADOR_CONVERT_PATH,
       {kPhoto, "@/a", "--preview", "@/a.jpg"},
       "--preview writes PNG pictures: @/a.jpg is the name of a JPEG picture; give it a .png "
       "name"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--seconds", "0", "-o", "@/p"},
       "not a number of seconds from 1/35 on (10, 2.5): 0"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--seconds", "1", "--to", "9", "-o", "@/p"},
       "--seconds and --to do not go together"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--from", "3", "--gif", "@/z.gif"},
       "--from needs --to M or --seconds S"},
      // Nothing to save: the program alone is asked for by name.
      {VISTADOR_RECORD_PATH,
       {kSample},
       "nothing to save: give --frame N or --from N --to M (or --seconds S) with --out PREFIX, "
       "--gif FILE or --video FILE; --text-only runs the program alone"},
      {VISTADOR_RECORD_PATH,
       {"--fo", "3", kSample},
       "nothing to save: give --frame N or --from N --to M (or --seconds S) with --out PREFIX, "
       "--gif FILE or --video FILE; --text-only runs the program alone; the program would be "
       "given 3 " +
           kSample},
      {VISTADOR_RECORD_PATH,
       {"--", "--frame", "3", kSample},
       "nothing to save: give --frame N or --from N --to M (or --seconds S) with --out PREFIX, "
       "--gif FILE or --video FILE; --text-only runs the program alone; the program would be "
       "given --frame 3 " +
           kSample +
           "; --frame came after --, where every word is the program's: the options "
           "come before it"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--text-only", "--gif", "@/z.gif", "--from=1", "--to=2"},
       "--text-only saves nothing: not with --out, --gif or --video"},
      {VISTADOR_CONVERT_PATH, {kPhoto, "@/a", "--dither"}, "--dither needs a value"},
      {VISTADOR_CONVERT_PATH, {kPhoto, "@/a", "-o", "@/b"}, "too many names: BASE is --out's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    test::TempDir dir;
    tools::Run outcome = tools::run(c.program, placed(c.arguments, dir));
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.output, "");
    const std::string name = c.program == std::string(VISTADOR_RECORD_PATH)    ? "vistador-record"
                             : c.program == std::string(VISTADOR_CONVERT_PATH) ? "vistador-convert"
                                                                               : "make-sample";
    EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')),
              name + ": " + placed(c.says, dir));
    EXPECT_TRUE(tools::listing(dir.path()).empty());
  }
}

// All cases ask for the same conversion, so their three files must match byte for byte, however
// the options are spelled and wherever the image comes from.
TEST(CommandLineSpellings, TheConvertersOldSpellingsGetoptsAndStandardInputMakeOnePair) {
  struct Case {
    std::vector<std::string> arguments;  // "@" the folder, IMAGE the photograph
    bool piped;                          // the photograph on standard input
    bool quiet;
  };
  // The output may be named as "a" or "a.vga", by position or with -o; with -o the only name left
  // is the image. After "--" a lone "-" still means standard input.
  const Case cases[] = {
      // The spellings of before.
      {{"IMAGE", "@/a", "--dither", "floyd-steinberg", "--tile", "--preview", "@/a.png"},
       false,
       false},
      {{"--dither=floyd-steinberg", "--tile", "IMAGE", "@/a.vga", "--preview", "@/a.png",
        "--force"},
       false,
       false},
      // getopt_long's, and "-" as standard input.
      {{"-o", "@/a", "--til", "--dither=floyd-steinberg", "--preview=@/a.png", "IMAGE"},
       false,
       false},
      {{"-fq", "--tile", "--dither", "floyd-steinberg", "--preview", "@/a.png", "IMAGE", "@/a"},
       false,
       true},
      {{"-", "@/a", "--tile", "--dither", "floyd-steinberg", "--preview", "@/a.png"}, true, false},
      {{"--tile", "--dither", "floyd-steinberg", "--preview", "@/a.png", "-o@/a", "--", "-"},
       true,
       false},
  };
  const std::string photo = tools::contents(kPhoto);
  std::string picture, palette, preview;  // the first case's
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    test::TempDir dir;
    std::vector<std::string> arguments;
    // IMAGE is swapped in after the '@' step, so the photograph's own path is passed on unchanged.
    for (const std::string& word : placed(c.arguments, dir))
      arguments.push_back(word == "IMAGE" ? kPhoto : word);
    tools::Input input;
    if (c.piped) input.piped = photo;
    tools::Run outcome = tools::run(VISTADOR_CONVERT_PATH, arguments, input);
    // Stops the test on failure, because the files read below exist only after a successful run.
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, "");
    // One line on standard error, unless told to be quiet.
    const std::string wrote = placed("vistador-convert: wrote @/a.vga and @/a.pal (", dir);
    if (c.quiet) {
      EXPECT_EQ(outcome.errors, "");
    } else {
      EXPECT_EQ(outcome.errors.rfind(wrote, 0), 0u) << outcome.errors;
      // The first line break is also the last character, so there is exactly one line. An empty
      // text would pass here, as size() - 1 wraps round to npos, but the check above fails it.
      EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
    }
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"a.vga", "a.pal", "a.png"}));
    // Empty only until the first case has filled all three; that case is then compared with itself
    // and later ones with it.
    if (picture.empty()) {
      picture = tools::contents(dir.file("a.vga"));
      palette = tools::contents(dir.file("a.pal"));
      preview = tools::contents(dir.file("a.png"));
    }
    EXPECT_EQ(tools::contents(dir.file("a.vga")), picture);
    EXPECT_EQ(tools::contents(dir.file("a.pal")), palette);
    EXPECT_EQ(tools::contents(dir.file("a.png")), preview);
  }
}

// Each input must be refused with its own message and leave no file behind.
TEST(CommandLineSpellings, StandardInputIsReadWithinTheFilesBoundsAndRefusals) {
  // A terminal's name, as standard input.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The other side of the terminal can be opened by name only after grantpt and unlockpt, and this
  // descriptor has to stay open until the last case has run.
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string photo = tools::contents(kPhoto);
  struct Case {
    const char* what;
    // Either a path to open as standard input or, with the path empty, the bytes to pipe in.
    tools::Input input;
    int status;
    std::string says;
  };
  // Status 66 is for input that cannot be read as a file at all, 65 for input that was read and
  // turned down. /dev/zero has no end, so that case finishes only if the bound, 256 * 1024 * 1024
  // bytes, is applied while reading.
  const Case cases[] = {
      {"the terminal",
       {::ptsname(terminal), {}},
       66,
       "cannot read standard input: it is a terminal"},
      {"a folder", {VISTADOR_SOURCE_DIR, {}}, 66, "cannot read standard input: it is a folder"},
      {"nothing", {"/dev/null", {}}, 65, "standard input: not an image: it is empty"},
      {"a pipe that never ends",
       {"/dev/zero", {}},
       65,
       "standard input: too large: the converter reads image files of at most 268,435,456 bytes"},
      {"half a PNG",
       {"", photo.substr(0, photo.size() / 2)},
       65,
       "standard input: a damaged or cut-short PNG image"},
      {"text",
       {"", std::string("no image\n")},
       65,
       "standard input: not an image (of any kind known here)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // The output name is a usable one, so an empty folder afterwards is due to the refusal alone.
    tools::Run outcome = tools::run(VISTADOR_CONVERT_PATH, {"-", dir.file("a")}, c.input);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.errors.rfind("vistador-convert: " + c.says, 0), 0u) << outcome.errors;
    EXPECT_TRUE(tools::listing(dir.path()).empty());
  }
  ::close(terminal);
}

TEST(CommandLineSpellings, TheSmallToolsTakeHelpAnywhereAndTheEndOfOptions) {
  test::TempDir dir;
  // --help comes after a valid folder name and still wins: the usage is printed and no sample is
  // written.
  tools::Run help = tools::run(MAKE_SAMPLE_PATH, {dir.path(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: make-sample OUTDIR\n", 0), 0u) << help.output;
  EXPECT_TRUE(tools::listing(dir.path()).empty());
  // What follows "--" is read as plain arguments, here the file's name and two numbers.
  tools::Run ended = tools::run(MAKE_PHOTO_PATH, {"--", dir.file("x.png"), "16", "16"});
  EXPECT_EQ(ended.status, 0) << ended.errors;
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"x.png"});
}

}  // namespace
