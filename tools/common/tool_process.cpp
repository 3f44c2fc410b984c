#include "tools/common/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "shells/host/exit_statuses.h"
#include "shells/host/formatted_text.h"
#include "shells/host/host_process.h"
#include "tools/common/temporary_names.h"

namespace tool {
namespace {

const char* toolName = nullptr;  // prepareProcess's
mode_t fileMode = 0644;
// SIGXFSZ comes with a write past the file size limit (ulimit -f): the file can
// never be finished, so it ends the run like the others.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

void onStopSignal(int number) {
  tool::removeTemporaryFiles();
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

// "Usage: NAME USAGE", "  or:  NAME OTHER-USAGE" and the lines that follow.
std::string usageLines(const Synopsis& synopsis) {
  std::string lines = std::string("Usage: ") + name() + " " + synopsis.usage + "\n";
  if (synopsis.otherUsage != nullptr)
    lines += std::string("  or:  ") + name() + " " + synopsis.otherUsage + "\n";
  return lines + synopsis.more;
}

}  // namespace

void prepareProcess(const char* name) {
  toolName = name;
  host::prepareHostProcess();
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

const char* name() { return toolName != nullptr ? toolName : program_invocation_short_name; }

void printMessage(const char* format, ...) {
  std::va_list values, again;
  va_start(values, format);
  va_copy(again, values);
  // On the stack when it fits, as "out of memory" must be said too.
  char line[4096];
  int length = std::snprintf(line, sizeof line, "%s: ", name());
  if (length >= 0 && static_cast<size_t>(length) < sizeof line) {
    const int rest = std::vsnprintf(line + length, sizeof line - length, format, values);
    length = rest < 0 ? -1 : length + rest;
  }
  if (length >= 0 && static_cast<size_t>(length) < sizeof line)
    std::fwrite(line, 1, static_cast<size_t>(length), stderr);
  else
    std::fputs((std::string(name()) + ": " + host::formattedList(format, again)).c_str(), stderr);
  va_end(again);
  va_end(values);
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

int answerHelp(const Synopsis& synopsis, const std::string& details) {
  return host::answerOnStandardOutput((usageLines(synopsis) + details).c_str());
}

int answerVersion() {
  return host::answerOnStandardOutput((std::string(name()) + " " VISTADOR_VERSION "\n").c_str());
}

int runWithinResources(int (*run)(int, char**), int argc, char** argv) {
  // Caught here, every file the run had open is abandoned on the way.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    printMessage("out of memory\n");
  } catch (const std::system_error& failure) {
    printMessage("cannot start a thread: %s\n", failure.what());
  }
  tool::removeTemporaryFiles();
  return host::kOutOfResources;
}

int usageError(const char* problem, const Synopsis& synopsis) {
  printMessage("%s\n%sTry '%s --help' for more.\n", problem, usageLines(synopsis).c_str(), name());
  return host::kBadCommandLine;
}

}  // namespace tool
