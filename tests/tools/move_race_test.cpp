// The move of a finished file into place, raced: right before the move, whatever
// stands at the target's name is swapped for something else, as another process
// could at any moment. What was swapped in is never replaced unless it is what
// the run may replace, and nothing of the run is left behind.
//
// The race is scripted here, not hoped for (tests/support/move_swaps.h).
#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/move_swaps.h"
#include "tests/tools/tool_runs.h"
#include "tools/common/output_file.h"
#include "tools/convert/picture_pair.h"
#include "tools/convert/source_image.h"

namespace {

enum class Planted { fifo, folder, file };

// Puts a thing of that kind at `path` in place of whatever is there (moved aside
// to `aside`, as a racing rename does).
void plant(const std::string& path, const std::string& aside, Planted kind) {
  test::systemRename(path.c_str(), aside.c_str());
  switch (kind) {
    case Planted::fifo:
      ::mkfifo(path.c_str(), 0600);
      break;
    case Planted::folder:
      ::mkdir(path.c_str(), 0700);
      break;
    case Planted::file: {
      const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      (void)!::write(descriptor, "planted", 7);
      ::close(descriptor);
      break;
    }
  }
}

struct Seen {
  ino_t inode = 0;
  mode_t type = 0;
};
Seen seenAt(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  return {status.st_ino, status.st_mode & S_IFMT};
}

convert::IndexedPicture aPicture() {
  convert::IndexedPicture picture;
  picture.width = picture.height = 128;
  picture.pixels.assign(128 * 128, 1);
  picture.coloursUsed = 2;
  return picture;
}

TEST(MoveRace, WhatIsSwappedInIsNeverReplacedUnlessItMayBe) {
  Magick::InitializeMagick(nullptr);
  // Each writer, with the names it writes.
  struct Writer {
    const char* what;
    std::vector<std::string> targets;
    std::function<bool(const std::string& folder, bool replace, std::string& error)> write;
  };
  const Writer writers[] = {
      {"a single file (GIF, PNG frame)",
       {"out.gif"},
       [](const std::string& folder, bool replace, std::string& error) {
         tool::OutputFile file;
         return file.open(folder + "/out.gif", error) && file.write("GIF89a", 6, error) &&
                file.commit(replace, error);
       }},
      {"the pair",
       {"pic.vga", "pic.pal"},
       [](const std::string& folder, bool replace, std::string& error) {
         return convert::writePicturePair(folder + "/pic", aPicture(), replace, error);
       }},
      {"the preview",
       {"preview.png"},
       [](const std::string& folder, bool replace, std::string& error) {
         return convert::writePreview(folder + "/preview.png", aPicture(), 1, replace, error);
       }},
  };
  for (const Writer& writer : writers)
    for (bool wasThere : {false, true})
      for (bool replace : {false, true})
        for (Planted kind : {Planted::fifo, Planted::folder, Planted::file})
          for (int at : {1, 2}) {
            SCOPED_TRACE(std::string(writer.what) + (wasThere ? ", over a file" : ", new") +
                         (replace ? ", --force" : "") + ", planted " +
                         (kind == Planted::fifo     ? "a FIFO"
                          : kind == Planted::folder ? "a folder"
                                                    : "a file") +
                         " before move " + std::to_string(at));
            test::TempDir dir, aside;
            if (wasThere)
              for (const std::string& target : writer.targets)
                dir.write(target, test::Bytes{'o', 'l', 'd'});
            std::string raced;
            test::onEveryMove([&](int move, const std::string& to) {
              if (move != at) return;
              raced = to;
              plant(to, aside.file("old"), kind);
            });
            std::string error;
            const bool written = writer.write(dir.path(), replace, error);
            test::onEveryMove(nullptr);
            if (raced.empty()) {
              // No such move: an ordinary write, new or with --force over the old.
              EXPECT_EQ(written, !wasThere || replace) << error;
            } else if (kind != Planted::file || !replace) {
              // The planted thing stays where it was put, and the write failed.
              EXPECT_FALSE(written);
              EXPECT_EQ(seenAt(raced).type, kind == Planted::fifo     ? S_IFIFO
                                            : kind == Planted::folder ? S_IFDIR
                                                                      : S_IFREG);
              if (kind == Planted::file) {
                EXPECT_TRUE(tools::contents(raced) == "planted");
              }
            } else {
              // A file planted with --force: looked at again, and replaced.
              EXPECT_TRUE(written) << error;
              EXPECT_EQ(seenAt(raced).type, S_IFREG);
              EXPECT_FALSE(tools::contents(raced) == "planted");
            }
            // Nothing of the run's own is left under a temporary name.
            for (const std::string& name : tools::listing(dir.path()))
              EXPECT_NE(name[0], '.') << name;
            // What the race moved aside was the old file, untouched.
            if (wasThere && !raced.empty()) {
              EXPECT_TRUE(tools::contents(aside.file("old")) == "old");
            }
          }
}

}  // namespace

namespace {

TEST(MoveRace, WhatCannotBePutBackIsNamedWhereItWasLeft) {
  // A FIFO swapped in at the exchange, and a folder at the name again before it
  // can be put back: the FIFO stays at the name, the folder under the hidden
  // name, and the message says which.
  test::TempDir dir, aside;
  dir.write("out.gif", test::Bytes{'o', 'l', 'd'});
  test::onEveryMove([&](int move, const std::string& to) {
    if (move == 1) plant(to, aside.file("old"), Planted::fifo);
    if (move == 2) plant(to, aside.file("ours"), Planted::folder);
  });
  tool::OutputFile file;
  std::string error;
  const bool written = file.open(dir.file("out.gif"), error) && file.write("GIF89a", 6, error) &&
                       file.commit(true, error);
  test::onEveryMove(nullptr);
  EXPECT_FALSE(written);
  std::string hidden;
  for (const std::string& name : tools::listing(dir.path()))
    if (name.rfind(".out.gif.", 0) == 0) hidden = name;
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(seenAt(dir.file(hidden)).type, S_IFDIR);
  EXPECT_EQ(error, "cannot write " + dir.file("out.gif") +
                       ": what stands at the name kept changing while it was being replaced; what "
                       "was swapped in is left as " +
                       dir.file(hidden));
}

}  // namespace
