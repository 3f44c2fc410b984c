// DOS files on the host: error numbers, and nothing that could hang or write.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/dos.h"
#include "tests/support/support.h"

namespace {

uint16_t openError(const std::string& path) {
  FileHandle handle = 0;
  uint16_t error = fileOpenRead(path.data(), static_cast<uint8_t>(path.size()), handle);
  if (error == 0) fileClose(handle);
  return error;
}

TEST(DosFiles, OpenReportsDosErrorNumbers) {
  test::TempDir dir;
  dir.write("plain", {1, 2, 3});
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    uint16_t error;
  };
  const Case cases[] = {
      {dir.file("plain"), 0},
      {dir.file("missing"), 2},
      {dir.file("no-folder/missing"), 3},
      {dir.file("plain/below"), 3},
      {dir.file("folder"), 5},
      {dir.file("fifo"), 5},  // refused at once, never waiting for a writer
      {"", 2},
      {"/dev/null", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(openError(c.path), c.error) << c.path;
}

TEST(DosFiles, UnreadableFileIsAccessDenied) {
  test::TempDir dir;
  std::string path = dir.write("secret", {1});
  ::chmod(path.c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(openError(path), 5);
    return;
  }
  // Root reads everything: ask as an ordinary user.
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(openError(path));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(DosFiles, ReadsSeeksAndSizes) {
  test::TempDir dir;
  std::string path = dir.write("data", {10, 11, 12, 13, 14, 15});
  FileHandle handle = 0;
  ASSERT_EQ(fileOpenRead(path.data(), static_cast<uint8_t>(path.size()), handle), 0);
  EXPECT_EQ(fileSeek(handle, 4), 0);
  uint32_t size = 0;
  EXPECT_EQ(fileSize(handle, size), 0);
  EXPECT_EQ(size, 6u);
  uint8_t bytes[2] = {};
  EXPECT_EQ(fileRead(handle, bytes, 2), 0);  // the size query left the position at 4
  EXPECT_EQ(bytes[0], 14);
  EXPECT_EQ(bytes[1], 15);
  EXPECT_EQ(fileRead(handle, bytes, 1), 100);
  EXPECT_EQ(fileSeek(handle, 100), 0);  // past the end is allowed; reading there is not
  EXPECT_EQ(fileRead(handle, bytes, 1), 100);
  EXPECT_EQ(fileClose(handle), 0);
  EXPECT_EQ(fileClose(handle), 6);
}

TEST(DosFiles, HandlesAreTheProgramsOwnFifteen) {
  pc::powerOn();
  test::TempDir dir;
  std::string path = dir.write("data", {1});
  std::vector<FileHandle> handles;
  for (int i = 0; i < 15; ++i) {
    FileHandle handle = 0;
    ASSERT_EQ(fileOpenRead(path.data(), static_cast<uint8_t>(path.size()), handle), 0);
    handles.push_back(handle);
  }
  EXPECT_EQ(handles.front(), 5);  // 0 to 4 are the standard devices
  EXPECT_EQ(handles.back(), 19);
  FileHandle extra = 0;
  EXPECT_EQ(fileOpenRead(path.data(), static_cast<uint8_t>(path.size()), extra), 4);
  // Standard output, and numbers never handed out, are no file of the program's.
  uint8_t byte = 0;
  for (FileHandle other : {0, 1, 2, 4, 20, 0xFFFF}) EXPECT_EQ(fileRead(other, &byte, 1), 6);
  EXPECT_EQ(fileClose(handles[3]), 0);
  EXPECT_EQ(fileOpenRead(path.data(), static_cast<uint8_t>(path.size()), extra), 0);
  EXPECT_EQ(extra, handles[3]);
  pc::powerOn();  // a fresh machine has no file open
  EXPECT_EQ(fileClose(handles[0]), 6);
}

int openDescriptors() {
  int count = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc/self/fd"), ::closedir);
  while (dirent* entry = ::readdir(folder.get())) count += entry->d_name[0] != '.';
  return count - 1;  // the listing's own
}

// A run that stops with a run-time error leaves its asset file open; the files
// close when the program ends, so one process can run it again and again.
TEST(DosFiles, ProgramsLeftOpenFilesCloseWhenItEnds) {
  test::TempDir dir;
  struct Case {
    std::string base;
    std::string report;
  };
  const Case cases[] = {
      {test::writeAssets(dir, {}, test::patternPalette(), "picture"),
       "Runtime error 100 at 0002:0050."},
      {test::writeAssets(dir, test::pictureFile(test::Bytes(64, 7)), {}, "palette"),
       "Runtime error 100 at 0003:0050."},
  };
  test::CapturedOutput output;
  ::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    // Room for a few descriptors more than now: a leak of one a run soon runs out.
    rlim_t limit = static_cast<rlim_t>(openDescriptors() + 8);
    rlimit low{limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(99);
    pc::powerOn();
    pc::setStandardOutput(output.descriptor());
    watch::PhaseWatcher watcher;
    for (int run = 0; run < 400; ++run) {
      const Case& c = cases[run % 2];
      test::pressSpaceAfterIntro(watcher);
      ::ftruncate(output.descriptor(), 0);
      ::lseek(output.descriptor(), 0, SEEK_SET);
      int status = pc::runProgram(pc_target::kVistador, {c.base});
      std::string expected = test::crlf(test::introLines(c.base)) + test::crlf({c.report});
      if (status != 100 || output.text() != expected) {
        std::fprintf(stderr, "run %d: status %d, output:\n%s\n", run, status,
                     output.text().c_str());
        ::_exit(1);
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
