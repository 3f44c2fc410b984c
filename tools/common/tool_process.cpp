#include "tools/common/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "shells/host/host_process.h"
#include "tools/common/temporary_names.h"

namespace tool {
namespace {

const char* toolName = "";
mode_t fileMode = 0644;
// SIGXFSZ comes with a write past the file size limit (ulimit -f): the file can
// never be finished, so it ends the run like the others.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

void onStopSignal(int number) {
  output::removeTemporaryFiles();
  // Only what a signal handler may call: write, signal, raise.
  const int saved = errno;
  const char* why = number == SIGXFSZ ? ": stopped: a file reached the size limit (ulimit -f)\n"
                                      : ": interrupted\n";
  const size_t whyLength = std::strlen(why);
  char line[160];
  size_t length = std::strlen(toolName);
  if (length > sizeof line - whyLength) length = sizeof line - whyLength;
  std::memcpy(line, toolName, length);
  std::memcpy(line + length, why, whyLength);
  ssize_t ignored = ::write(2, line, length + whyLength);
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
  return pc::answerOnStandardOutput((std::string(synopsis) + details).c_str());
}

int answerVersion(const char* name) {
  return pc::answerOnStandardOutput((std::string(name) + " " VISTADOR_VERSION "\n").c_str());
}

int runWithinResources(const char* name, int (*run)(int, char**), int argc, char** argv) {
  // Caught here, every file the run had open is abandoned on the way.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", name);
  } catch (const std::system_error& failure) {
    std::fprintf(stderr, "%s: cannot start a thread: %s\n", name, failure.what());
  }
  output::removeTemporaryFiles();
  return kOutOfResources;
}

int usageError(const char* name, const char* problem, const char* synopsis) {
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more.\n", name, problem, synopsis, name);
  return 64;
}

}  // namespace tool
