// The tools' output files at the limits: the longest name a folder takes, and the
// move into place that refuses to replace even when the check before it is
// passed by (something came to stand at the name since).
#include "tools/common/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/tools/tool_runs.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kPhoto = VISTADOR_SOURCE_DIR "/docs/gallery/lakeside-photo.png";

// A name of `length` bytes ending in `ending`.
std::string nameOf(size_t length, const std::string& ending) {
  return std::string(length - ending.size(), 'n') + ending;
}

// Whatever is at the name, or nothing.
std::string whatIsAt(const std::string& path) {
  std::error_code ignored;
  const auto status = std::filesystem::symlink_status(path, ignored);
  if (std::filesystem::is_symlink(status))
    return "link to " + std::filesystem::read_symlink(path).string();
  if (std::filesystem::is_regular_file(status)) return "file " + tools::contents(path);
  if (std::filesystem::is_directory(status)) return "folder";
  return std::filesystem::exists(status) ? "other" : "nothing";
}

// A file system takes names up to 255 bytes: the tool's own temporary name beside
// its target must fit too, whatever the target's length.
TEST(OutputFile, TheLongestNameAFolderTakesIsWritten) {
  for (size_t length : {200u, 249u, 250u, 255u}) {
    SCOPED_TRACE(length);
    test::TempDir dir;
    const std::string target = dir.file(nameOf(length, ".gif"));
    std::string error;
    EXPECT_TRUE(tool::checkTarget(target, false, error)) << error;
    EXPECT_TRUE(tool::checkFolder(target, error)) << error;
    tool::OutputFile file;
    ASSERT_TRUE(file.open(target, error)) << error;
    ASSERT_TRUE(file.write("frames", 6, error)) << error;
    ASSERT_TRUE(file.commit(false, error)) << error;
    EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{nameOf(length, ".gif")});
    EXPECT_EQ(tools::contents(target), "frames");
  }
  // In a folder deep enough that the whole path is longer than a name may be.
  {
    test::TempDir top;
    std::string deep = top.path();
    for (int level = 0; level < 4; ++level) {
      deep += "/" + nameOf(100, "");
      std::filesystem::create_directory(deep);
    }
    const std::string target = deep + "/" + nameOf(255, ".gif");
    tool::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target, error)) << error;
    ASSERT_TRUE(file.commit(false, error)) << error;
    EXPECT_EQ(tools::listing(deep), std::set<std::string>{nameOf(255, ".gif")});
  }
  // One byte more is no name at all: refused, and nothing left behind.
  test::TempDir dir;
  const std::string tooLong = dir.file(nameOf(256, ".gif"));
  const std::string says = "cannot write " + tooLong + ": File name too long";
  std::string error;
  EXPECT_FALSE(tool::checkTarget(tooLong, false, error));
  EXPECT_EQ(error, says);
  // The temporary, its name cut short, can be made; the move into place cannot.
  tool::OutputFile file;
  ASSERT_TRUE(file.open(tooLong, error)) << error;
  EXPECT_FALSE(file.commit(false, error));
  EXPECT_EQ(error, says);
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{});
}

TEST(OutputFile, TheToolsWriteNamesOfTheLongestLength) {
  struct Use {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;  // "@" + a length: a name of that many bytes
    std::vector<std::string> written;
  };
  const std::string gif = nameOf(255, ".gif"), base = nameOf(251, ""), pictures = nameOf(249, "");
  const Use uses[] = {
      {"gif",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@" + gif, "--from", "1", "--to", "2"},
       {gif}},
      {"pictures",
       VISTADOR_RECORD_PATH,
       {kSample, "--out", "@" + pictures, "--frame", "1"},
       {pictures + "-1.png"}},
      {"pair", VISTADOR_CONVERT_PATH, {kPhoto, "@" + base}, {base + ".vga", base + ".pal"}},
  };
  for (const Use& use : uses) {
    SCOPED_TRACE(use.what);
    test::TempDir dir;
    std::vector<std::string> arguments;
    for (const std::string& argument : use.arguments)
      arguments.push_back(argument[0] == '@' ? dir.file(argument.substr(1)) : argument);
    const tools::Run run = tools::run(use.program, arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(tools::listing(dir.path()),
              std::set<std::string>(use.written.begin(), use.written.end()));
  }
}

// The check of the target happens when the run begins and again just before the
// move; whatever comes to stand at the name between that check and the move is
// still never replaced without --force, the move itself refusing.
TEST(OutputFile, WithoutReplaceTheMoveRefusesWhateverStandsAtTheName) {
  struct Case {
    const char* what;
    void (*plant)(const test::TempDir& dir, const std::string& target);
  };
  const Case cases[] = {
      {"a file",
       [](const test::TempDir& dir, const std::string&) {
         dir.write("t", {'o', 'l', 'd'});
       }},
      {"a link",
       [](const test::TempDir& dir, const std::string& target) {
         dir.write("kept", {'k'});
         std::filesystem::create_symlink(dir.file("kept"), target);
       }},
      {"a dangling link",
       [](const test::TempDir& dir, const std::string& target) {
         std::filesystem::create_symlink(dir.file("nowhere"), target);
       }},
      {"a folder", [](const test::TempDir&,
                      const std::string& target) { std::filesystem::create_directory(target); }},
      {"a FIFO",
       [](const test::TempDir&, const std::string& target) { ::mkfifo(target.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string target = dir.file("t");
    dir.write("new", {'n', 'e', 'w'});
    c.plant(dir, target);
    const std::string before = whatIsAt(target);
    std::string error;
    EXPECT_EQ(tool::moveIntoPlace(dir.file("new"), target, false, error), tool::Placed::no);
    EXPECT_EQ(error, target + " exists (--force replaces it)");
    EXPECT_EQ(whatIsAt(target), before);
    EXPECT_EQ(whatIsAt(dir.file("new")), "file new");
  }
  // Nothing there: moved.
  test::TempDir dir;
  dir.write("new", {'n', 'e', 'w'});
  std::string error;
  EXPECT_EQ(tool::moveIntoPlace(dir.file("new"), dir.file("t"), false, error),
            tool::Placed::intoEmptyName)
      << error;
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"t"});
  EXPECT_EQ(whatIsAt(dir.file("t")), "file new");
}

// Something planted at the name while the output was being written: without
// replace the commit refuses it; with replace it takes the place of a file or a
// link (the link itself: what it points to stays), never of anything else. Either
// way the commit's own temporary is gone.
TEST(OutputFile, ACommitReplacesOnlyAFileOrALinkAndOnlyWhenAskedTo) {
  struct Case {
    const char* what;
    bool replace;
    void (*plant)(const std::string& target, const std::string& kept);
    std::string refusal;  // "@" the name; empty: replaced
  };
  auto link = [](const std::string& target, const std::string& kept) {
    std::filesystem::create_symlink(kept, target);
  };
  auto fifo = [](const std::string& target, const std::string&) { ::mkfifo(target.c_str(), 0600); };
  auto folder = [](const std::string& target, const std::string&) {
    std::filesystem::create_directory(target);
  };
  const Case cases[] = {
      {"a link", false, link, "@ exists (--force replaces it)"},
      {"a link", true, link, ""},
      {"a FIFO", false, fifo, "cannot write @: it is a FIFO"},
      {"a FIFO", true, fifo, "cannot write @: it is a FIFO"},
      {"a folder", true, folder, "cannot write @: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.replace ? ", replace" : ""));
    test::TempDir dir;
    const std::string target = dir.file("t");
    tool::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target, error)) << error;
    ASSERT_TRUE(file.write("new", 3, error));
    dir.write("kept", {'k'});
    c.plant(target, dir.file("kept"));
    const std::string before = whatIsAt(target);
    const bool replaced = c.refusal.empty();
    EXPECT_EQ(file.commit(c.replace, error), replaced) << error;
    if (!replaced) {
      EXPECT_EQ(error, c.refusal.substr(0, c.refusal.find('@')) + target +
                           c.refusal.substr(c.refusal.find('@') + 1));
    }
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"kept", "t"}));
    EXPECT_EQ(whatIsAt(target), replaced ? "file new" : before);
    EXPECT_EQ(whatIsAt(dir.file("kept")), "file k");
  }
}

}  // namespace
