// The recorder's progress bar: what it says, and that it is drawn on a terminal
// only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/tools/tool_runs.h"
#include "tools/record/progress_bar.h"

extern char** environ;

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

TEST(ProgressBar, SaysHowFarHowFastAndHowLongIsLeft) {
  struct Case {
    uint64_t done, total;
    double seconds;
    std::string line;
  };
  const std::string bar7 = "[#######-----------------------]";
  const Case cases[] = {
      {0, 400, 0, "[------------------------------]   0% 0/400 frames"},
      // Too soon to tell the speed.
      {100, 400, 0.1, bar7 + "  25% 100/400 frames"},
      {100, 400, 2, bar7 + "  25% 100/400 frames, 50 frames/s, 0:06 left"},
      {400, 400, 8,
       "[##############################] 100% 400/400 frames, 50 frames/s, done in 0:08"},
      {1000, 200000, 10,
       "[------------------------------]   0% 1000/200000 frames, 100 frames/s, 33:10 left"},
      {10, 100000, 1,
       "[------------------------------]   0% 10/100000 frames, 10 frames/s, 2:46:39 left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(record::ProgressBar::line(c.done, c.total, c.seconds), c.line) << c.done;
}

// What the recorder writes on standard error when that is a terminal.
std::string errorsOnATerminal(const std::vector<std::string>& arguments) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  EXPECT_EQ(::grantpt(terminal), 0);
  EXPECT_EQ(::unlockpt(terminal), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, ::ptsname(terminal), O_RDWR | O_NOCTTY, 0);
  std::vector<std::string> words{VISTADOR_RECORD_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::string errors;
  char buffer[4096];
  // Read as it comes, so that the terminal never fills; EIO once it is closed.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
  ::close(terminal);
  return errors;
}

TEST(ProgressBar, IsDrawnOnATerminalAndEndsWithTheTimeItTook) {
  test::TempDir dir;
  const std::string errors =
      errorsOnATerminal({kSample, "--gif", dir.file("z.gif"), "--from", "1", "--to", "1000"});
  EXPECT_NE(errors.find("\rvistador-record: ["), std::string::npos) << errors;
  EXPECT_NE(errors.find(" frames/s, "), std::string::npos) << errors;
  const size_t last = errors.rfind("\rvistador-record: [");
  ASSERT_NE(last, std::string::npos);
  const std::string end = errors.substr(last);
  EXPECT_NE(end.find("] 100% 1000/1000 frames, "), std::string::npos) << end;
  EXPECT_NE(end.find(" done in 0:"), std::string::npos) << end;
  // The bar's line ends before the line of what was written (the terminal
  // writes each newline as CR LF).
  EXPECT_NE(end.find("\r\nvistador-record: wrote "), std::string::npos) << end;
  // Quiet: nothing at all.
  EXPECT_EQ(errorsOnATerminal(
                {kSample, "-q", "--gif", dir.file("z.gif"), "-f", "--from", "1", "--to", "1000"}),
            "");
}

}  // namespace
