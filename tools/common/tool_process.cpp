#include "tools/common/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "shells/host/host_process.h"
#include "tools/common/temporary_names.h"

namespace tool {
namespace {

const char* toolName = "";
mode_t fileMode = 0644;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int number) {
  output::removeTemporaryFiles();
  // Only what a signal handler may call: write, signal, raise.
  const int saved = errno;
  char line[128];
  size_t length = std::strlen(toolName);
  if (length > sizeof line - 16) length = sizeof line - 16;
  std::memcpy(line, toolName, length);
  std::memcpy(line + length, ": interrupted\n", 14);
  ssize_t ignored = ::write(2, line, length + 14);
  (void)ignored;
  errno = saved;
  // Ends the process as that signal does, so that a shell or a script running the
  // tool sees it was interrupted.
  ::signal(number, SIG_DFL);
  ::raise(number);
}

}  // namespace

void prepareProcess(const char* name) {
  toolName = name;
  pc::prepareHostProcess();
  mode_t mask = ::umask(0);
  ::umask(mask);
  fileMode = 0666 & ~mask;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_mask = stopSignals();
  for (int number : kStopSignals) {
    // A signal the tool was started ignoring (nohup) stays ignored.
    struct sigaction previous {};
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

mode_t newFileMode() { return fileMode; }

bool standardStreamsWritten() {
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  // Standard error is unbuffered: a failed write has already set its error flag.
  written = std::fflush(stderr) == 0 && std::ferror(stderr) == 0 && written;
  return written;
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kStopSignals) sigaddset(&set, number);
  return set;
}

void blockStopSignals() {
  const sigset_t set = stopSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int answerHelp(const char* synopsis, const char* details) {
  std::fputs(synopsis, stdout);
  std::fputs(details, stdout);
  return standardStreamsWritten() ? 0 : kOutputLost;
}

int answerVersion(const char* name) {
  std::printf("%s %s\n", name, VISTADOR_VERSION);
  return standardStreamsWritten() ? 0 : kOutputLost;
}

int answerHelpOrVersion(int argc, char** argv, const char* name, const char* synopsis) {
  if (argc != 2) return -1;
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") return answerHelp(synopsis);
  if (word == "--version") return answerVersion(name);
  return -1;
}

int usageError(const char* name, const char* problem, const char* synopsis) {
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more.\n", name, problem, synopsis, name);
  return 64;
}

}  // namespace tool
