// "-" as an output: standard output, where the kind of file allows it, sent on
// only once complete; refused where it cannot be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/tools/tool_runs.h"

// posix_spawn is handed this below, so the recorder started there sees the test's own environment.
extern char** environ;

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kPhoto = VISTADOR_SOURCE_DIR "/docs/gallery/lakeside-photo.png";
// The escape \x89 ends before P because P is no hex digit. The eight bytes hold no zero, so the
// whole literal becomes the string.
const std::string kPngSignature = "\x89PNG\r\n\x1A\n";

// Text without a newline comes back whole, since find then gives npos.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(StandardOutput, TakesOneGifOrPictureAndNothingElse) {
  test::TempDir dir;
  // The GIF, and nothing of the program's text beside it.
  tools::Run gif = tools::run(VISTADOR_RECORD_PATH, {kSample, "--gif", "-", "--from=1", "--to=3"});
  ASSERT_EQ(gif.status, 0) << gif.errors;
  EXPECT_EQ(gif.output.substr(0, 6), "GIF89a");
  // The trailer byte that ends a GIF is 0x3B, a semicolon in ASCII, so text sent after the picture
  // would show here.
  EXPECT_EQ(gif.output.back(), ';');
  // rfind from position 0 can match only at the start: it gives 0 for a line with this beginning
  // and npos for any other.
  EXPECT_EQ(firstLine(gif.errors).rfind("vistador-record: wrote standard output: 3 frames", 0), 0u)
      << gif.errors;
  // The same bytes as the file the same run writes.
  ASSERT_EQ(tools::run(VISTADOR_RECORD_PATH,
                       {kSample, "-q", "--gif", dir.file("z.gif"), "--from=1", "--to=3"})
                .status,
            0);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
  EXPECT_TRUE(gif.output == tools::contents(dir.file("z.gif")));
  // One frame as a PNG picture.
  tools::Run png = tools::run(VISTADOR_RECORD_PATH, {kSample, "-q", "-o", "-", "--frame", "3"});
  ASSERT_EQ(png.status, 0) << png.errors;
  EXPECT_EQ(png.output.substr(0, 8), kPngSignature);
  EXPECT_EQ(png.errors, "");
  // The converter's preview, the pair beside it in files.
  tools::Run preview =
      tools::run(VISTADOR_CONVERT_PATH, {"-q", kPhoto, dir.file("mine"), "--preview", "-"});
  ASSERT_EQ(preview.status, 0) << preview.errors;
  EXPECT_EQ(preview.output.substr(0, 8), kPngSignature);
  // The exact set also shows that no run made a file named "-" in the folder.
  EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"z.gif", "mine.vga", "mine.pal"}));
  // A run that ends before its last frame sends nothing.
  tools::Run cut =
      tools::run(VISTADOR_RECORD_PATH, {dir.file("none"), "--gif", "-", "--from=1", "--to=3"});
  // Nothing was written under the base name "none", so the run has no picture to load.
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.output, "");
}

TEST(StandardOutput, IsRefusedWhereItCannotTakeTheOutput) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::string says;
  };
  const Case cases[] = {
      {VISTADOR_RECORD_PATH,
       {kSample, "-o", "-", "--from=1", "--to=2"},
       "--out - writes one picture to standard output: ask for one frame, or give a name (./- for "
       "a file called -)"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--video", "-", "--from=1", "--to=2"},
       "--video takes a file's name, whose ending says the kind of clip: not -"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--gif", "-", "--console", "--from=1", "--to=2"},
       "--console: standard output holds the picture asked for"},
      {VISTADOR_RECORD_PATH,
       {kSample, "--gif", "-", "-o", "-", "--frame=1", "--from=1", "--to=2"},
       "--out - writes one picture to standard output: ask for one frame, or give a name (./- for "
       "a file called -)"},
      {VISTADOR_CONVERT_PATH,
       {kPhoto, "-"},
       "BASE cannot be - (standard output): it names two files, BASE.vga and BASE.pal (./- for "
       "files called -.vga and -.pal)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    tools::Run outcome = tools::run(c.program, c.arguments);
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.output, "");
    // Only the text up to the first ": " is cut, which is the program's name. A later colon stays,
    // as in "--console: standard output holds the picture asked for".
    EXPECT_EQ(firstLine(outcome.errors).substr(firstLine(outcome.errors).find(": ") + 2), c.says);
  }
}

TEST(StandardOutput, IsNeverATerminal) {
  // Standard output on a terminal: no GIF's bytes are written to it.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  // grantpt and unlockpt must both succeed before the other side, named by ptsname, can be opened
  // in the child.
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  test::TempDir dir;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, ::ptsname(terminal), O_RDWR | O_NOCTTY, 0);
  // Errors go to a file, apart from the terminal, so that the message can be compared whole. The
  // call copies the path, so the temporary string need not outlive it.
  posix_spawn_file_actions_addopen(&actions, 2, dir.file("errors").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{VISTADOR_RECORD_PATH, kSample, "--gif", "-", "--from=1", "--to=2"};
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must stay unchanged until posix_spawn has
  // returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 73);
  EXPECT_EQ(tools::contents(dir.file("errors")),
            "vistador-record: cannot write standard output: it is a terminal (send it to a file or "
            "a pipe)\n");
  ::close(terminal);
}

}  // namespace
