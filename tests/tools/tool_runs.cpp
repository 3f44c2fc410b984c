/*
 * Starts the programs under test as child processes, waits for them, and hands back how they ended
 * with all they wrote. Both runners send standard output and error to files in a temporary folder
 * and read them back with `contents` after the child has ended, so a large output cannot fill a
 * pipe and block it. `run` can also feed standard input through a pipe, while `runLimited` forks
 * by hand because it sets resource limits between fork and exec. The remaining helpers let tests
 * examine folders and PNG files, and report failures as empty results instead of throwing them.
 */
#include "tests/tools/tool_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tools {

// The status is the exit status, or -1 if the child was ended by a signal or could not be started.
// In the first case the texts still hold what it wrote; in the second they are empty.
Run run(const std::string& program, const std::vector<std::string>& arguments, const Input& input) {
  test::TempDir dir;
  const std::string outPath = dir.file("out"), errPath = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeEnds[2] = {-1, -1};
  // Close-on-exec keeps the write end out of the child. If the child held it too, it would never
  // see the end of its input; the copy made as descriptor 0 stays open.
  if (input.piped && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return {-1, "", ""};
  if (input.piped)
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, input.path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::thread writer;
  if (input.piped) {
    ::close(pipeEnds[0]);
    // On a thread of its own, so that a tool that stops reading early cannot
    // hold the test up; SIGPIPE kept from it, a reader gone is only EPIPE.
    writer = std::thread([&bytes = *input.piped, end = pipeEnds[1]] {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      // A write to a pipe may take only part of the bytes, so the loop goes on from where the last
      // one stopped. Empty input writes nothing and only closes the pipe.
      for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(end, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::close(end);
    });
  }
  int status = 0;
  // Waiting comes before joining: when the child ends, the last read end closes, and a writer
  // still blocked gets an error and finishes.
  if (spawned == 0) ::waitpid(child, &status, 0);
  if (writer.joinable()) writer.join();
  // Returned only after the join, because destroying a thread that is still joinable would end the
  // test program.
  if (spawned != 0) return {-1, "", ""};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(outPath), contents(errPath)};
}

// Unlike `run`, this gives back the raw wait status, so a caller can see which signal ended the
// child.
Ended runLimited(const std::string& program, const std::vector<std::string>& arguments,
                 const Limits& limits) {
  test::TempDir dir;
  const std::string outPath = dir.file("out"), errPath = dir.file("err");
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.emplace_back(*variable);
  environment.insert(environment.end(), limits.environment.begin(), limits.environment.end());
  std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // These pointers lead into `environment`, which must not change any more until the child has
  // started.
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  // Between fork and exec only what a signal handler may call.
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0)
      ::_exit(127);
    // A limit of 0 means none is set. Otherwise the soft and the hard limit are both set, and they
    // stay in force across exec.
    auto limit = [](int resource, uint64_t bytes) {
      if (bytes == 0) return true;
      const rlimit value{bytes, bytes};
      return ::setrlimit(resource, &value) == 0;
    };
    if (!limit(RLIMIT_FSIZE, limits.fileSize) || !limit(RLIMIT_STACK, limits.stack) ||
        !limit(RLIMIT_AS, limits.addressSpace))
      ::_exit(127);
    ::signal(SIGXFSZ, limits.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // Stays -1 if the fork failed, since no child was waited for.
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return {status, contents(outPath), contents(errPath)};
}

bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // GCC says so through these macros and Clang through __has_feature. That test is nested because
  // a compiler without __has_feature could not parse it in the same condition.
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives bare names, hidden ones included. A folder that cannot be opened gives an empty set.
std::set<std::string> listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

// An empty result means failure. Width and height are left untouched if the header cannot be read,
// but are already set if only the pixels fail.
std::vector<uint8_t> readRgbPng(const std::string& path, png_uint_32& width, png_uint_32& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  // Asking for RGB makes libpng convert whatever the file holds to 3 bytes per pixel, so the size
  // depends on width and height alone.
  image.format = PNG_FORMAT_RGB;
  width = image.width;
  height = image.height;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  return pixels;
}

}  // namespace tools
