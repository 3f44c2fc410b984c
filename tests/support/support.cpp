/*
 * Sets up what the tests run on and collects what comes out. Made-up picture and palette bytes go
 * through writeAssets into a temporary folder, and the base name it returns is the argument for a
 * run. runZoom and runPlain run the program inside this process and capture its output in memory,
 * while Child and runToEnd start a separate process whose output goes to a file or is discarded.
 */
#include "tests/support/support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vistador-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken the folder's permissions away, and removal needs them back. The
  // error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
  std::string full = file(name);
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

Bytes pictureFile(const Bytes& pixels) {
  Bytes file(4 + pixels.size());
  const uint8_t header[] = {0xDE, 0xAD, 0xBE, 0xEF};  // never read
  std::copy(std::begin(header), std::end(header), file.begin());
  std::copy(pixels.begin(), pixels.end(), file.begin() + 4);
  return file;
}

Bytes patternPicture() {
  Bytes pixels(16384);
  // The value wraps at 256: pixel 36 is 255 and pixel 37 is 6. As 7 is odd, each run of 256 pixels
  // holds every byte value once.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 7 + 3);
  return pictureFile(pixels);
}

Bytes patternPalette() {
  Bytes palette;
  // Each component stays within 0 to 63; colour 50 is 50, 71 - 64 = 7 and 250 - 192 = 58.
  for (int v = 0; v < 256; ++v) {
    palette.push_back(static_cast<uint8_t>(v % 64));
    palette.push_back(static_cast<uint8_t>((v + 21) % 64));
    palette.push_back(static_cast<uint8_t>(v * 5 % 64));
  }
  return palette;
}

std::string writeAssets(const TempDir& dir, const Bytes& picture, const Bytes& palette,
                        const std::string& name) {
  dir.write(name + ".vga", picture);
  dir.write(name + ".pal", palette);
  return dir.file(name);
}

RunResult runZoom(const std::vector<std::string>& arguments, uint32_t frames) {
  CapturedOutput output;
  record::ZoomSession session;
  session.frames = {frames};
  session.standardOutput = output.descriptor();
  int status = session.run(arguments);
  return RunResult{status, output.text(), session.framesDrawn};
}

RunResult runPlain(const std::vector<std::string>& arguments) {
  CapturedOutput output;
  pc::powerOn();
  pc::setStandardOutput(output.descriptor());
  int status = pc::runProgram(pc_target::kVistador, arguments);
  return RunResult{status, output.text(), 0};
}

void pressSpaceAfterIntro(watch::PhaseWatcher& watcher) {
  // The key is pressed and not released here, so it is still down when the program next polls for
  // it.
  watcher.attach({.introWritten = [] { pc::deliverKeyboardByte(0x39); }});
}

void ProgramTest::SetUp() {
  base = writeAssets(dir, patternPicture(), patternPalette());
  pc::powerOn();
  pc::setStandardOutput(output.descriptor());
}

Child::Child(const Launch& launch) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (launch.closeStandardOutput) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    const std::string& out = launch.standardOutput.empty() ? "/dev/null" : launch.standardOutput;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const std::string& err = launch.standardError.empty() ? "/dev/null" : launch.standardError;
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so relative output paths are opened from the
  // parent's folder before this change.
  if (!launch.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  std::vector<char*> argv;
  for (const std::string& word : launch.command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = launch.environment;
  // An empty environment means the child inherits this process's own; the added entries follow in
  // either case.
  if (environment.empty())
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), launch.addedEnvironment.begin(),
                     launch.addedEnvironment.end());
  std::vector<char*> envp;
  // The pointers are taken only once the list is complete, because adding a string could move the
  // others.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = child;
  posix_spawn_file_actions_destroy(&actions);
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

Child& Child::operator=(Child&& other) noexcept {
  // After the swap, other holds this object's former process, and its destructor ends it.
  std::swap(pid_, other.pid_);
  std::swap(status_, other.status_);
  return *this;
}

Child::~Child() {
  // A child not yet waited for is killed, then reaped so that it does not stay behind as a zombie.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Polls every 2 ms and returns the exit code, or -1 if a signal ended the child or the time ran
// out, in which case the child is killed. A later call finds no process and returns the stored
// status.
int Child::wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the id may be given to another process, so it is forgotten before the
      // destructor could signal it.
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      status_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

Outcome runToEnd(Launch launch) {
  TempDir dir;
  launch.standardOutput = dir.file("stdout");
  int status = Child(launch).wait();
  // The output is read into the result before dir goes out of scope and deletes the file.
  return {status, readFile(launch.standardOutput)};
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

RgbImage readPng(const std::string& path) {
  RgbImage result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format is set before the size is worked out, since PNG_IMAGE_SIZE depends on it: at three
  // bytes a pixel, 320 x 200 takes 192,000. A failure in either reading step returns the result
  // unfilled.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.pixels = std::move(pixels);
  return result;
}

uint64_t fnv1a(const uint8_t* bytes, size_t count) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // The byte is mixed in before the multiplication, which wraps at 64 bits; a count of 0 returns
  // the starting value.
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

}  // namespace test
