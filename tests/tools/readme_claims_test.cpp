// What the README tells a user who meets a run-time error, against what the
// program does.
#include <gtest/gtest.h>

#include "tests/tools/tool_runs.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

TEST(TheReadme, SaysWhichPicturesStopWithRuntimeError100) {
  // Its troubleshooting line names the pictures that stop the program.
  const std::string readme = tools::contents(VISTADOR_SOURCE_DIR "/README.md");
  const size_t line = readme.find("- **A run-time error**");
  ASSERT_NE(line, std::string::npos);
  const std::string said = readme.substr(line, readme.find("\n- ", line + 1) - line);
  EXPECT_NE(said.find("a picture file of\n  fewer than 4 bytes"), std::string::npos) << said;
  // The program: a picture under 4 bytes is a read past the end; any longer
  // one, however short, loads what it has.
  const std::string picture = tools::contents(kSample + ".vga");
  const std::string palette = tools::contents(kSample + ".pal");
  for (size_t bytes : {0, 1, 3, 4, 5, 8000}) {
    SCOPED_TRACE(bytes);
    test::TempDir dir;
    dir.write("cut.vga", test::Bytes(picture.begin(), picture.begin() + bytes));
    dir.write("cut.pal", test::Bytes(palette.begin(), palette.end()));
    tools::Run run = tools::run(VISTADOR_RECORD_PATH, {"--text-only", dir.file("cut")});
    EXPECT_EQ(run.status, bytes < 4 ? 100 : 0);
    EXPECT_EQ(run.output.find("Runtime error 100 at 0002:0050.") != std::string::npos, bytes < 4)
        << run.output;
  }
}

}  // namespace
