// DOS files on the host: error numbers, and nothing that could hang or write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos.h"
#include "support.h"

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

}  // namespace
