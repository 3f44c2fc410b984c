// The output piece under a scripted file-system race: a single file or the
// picture pair written over whatever stands at their names, while right before
// each move something else is swapped in (tests/support/move_swaps.h). Whatever the
// script, no FIFO or folder is ever replaced, no file or link either without
// --force, nothing of the run's own is left under a temporary name, and a single
// file said written is there, complete.
//
// The input: byte 0 what stands at the (first) name first (0 nothing, 1 a file,
// 2 a link, 3 a FIFO, 4 a folder), byte 1 bit 0 --force and bit 1 the pair; then
// one byte for each move: 0 nothing, 1..4 a file, link, FIFO or folder swapped
// in, 5 what stands there moved away.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/move_swaps.h"
#include "tools/common/output_file.h"
#include "tools/convert/picture_pair.h"

namespace {

enum Thing { nothing, file, link, fifo, folder, movedAway };

struct Race {
  std::string dir, aside;
  int asideCount = 0;
  std::set<ino_t> planted;   // everything the race put
  std::set<ino_t> mustStay;  // of that, what may not be replaced
  bool replace = false;

  // Moves what stands at `path` aside (nothing lost) and puts `thing` there.
  void put(const std::string& path, int thing) {
    test::systemRename(path.c_str(), (aside + "/" + std::to_string(asideCount++)).c_str());
    switch (thing) {
      case file: {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        (void)!::write(descriptor, "planted", 7);
        ::close(descriptor);
        break;
      }
      case link:
        ::symlink((aside + "/elsewhere").c_str(), path.c_str());
        break;
      case fifo:
        ::mkfifo(path.c_str(), 0600);
        break;
      case folder:
        ::mkdir(path.c_str(), 0700);
        break;
      default:
        return;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return;
    planted.insert(status.st_ino);
    if (thing >= fifo || !replace) mustStay.insert(status.st_ino);
  }
};

std::set<ino_t> inodesIn(const std::string& folder) {
  std::set<ino_t> inodes;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) == 0) inodes.insert(status.st_ino);
  }
  return inodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Race race;
  race.dir = fuzz::scratchFolder() + "/names";
  race.aside = fuzz::scratchFolder() + "/aside";
  std::error_code ignored;
  for (const std::string& folder : {race.dir, race.aside}) {
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directory(folder);
  }
  race.replace = (data[1] & 1) != 0;
  const bool pair = (data[1] & 2) != 0;
  const std::string first = race.dir + (pair ? "/pic.vga" : "/out.gif");
  race.put(first, data[0] % 5);

  const uint8_t* script = data + 2;
  const size_t steps = size - 2;
  test::onEveryMove([&](int move, const std::string& to) {
    if (static_cast<size_t>(move) <= steps) race.put(to, script[move - 1] % 6);
  });
  std::string error;
  bool written = false;
  if (pair) {
    convert::IndexedPicture picture;
    picture.width = picture.height = 128;
    picture.pixels.assign(128 * 128, 0);
    picture.coloursUsed = 1;
    written = convert::writePicturePair(race.dir + "/pic", picture, race.replace, error);
  } else {
    tool::OutputFile out;
    written = out.open(first, error) && out.write("the new file", 12, error) &&
              out.commit(race.replace, error);
  }
  test::onEveryMove(nullptr);

  std::set<ino_t> now = inodesIn(race.dir);
  now.merge(inodesIn(race.aside));
  for (ino_t inode : race.mustStay)
    FUZZ_CHECK(now.count(inode) != 0, "replaced what may not be: " + error);
  // A temporary name may end up holding what the race swapped in, left there
  // rather than removed; never the run's own file.
  for (const auto& entry : std::filesystem::directory_iterator(race.dir, ignored)) {
    struct stat status {};
    FUZZ_CHECK(
        entry.path().filename().string()[0] != '.' ||
            (::lstat(entry.path().c_str(), &status) == 0 && race.planted.count(status.st_ino)),
        "left " + entry.path().string());
  }
  if (written && !pair) {
    struct stat status {};
    FUZZ_CHECK(::lstat(first.c_str(), &status) == 0 && S_ISREG(status.st_mode),
               "said written, but something else is there");
    std::ifstream in(first, std::ios::binary);
    FUZZ_CHECK(std::string(std::istreambuf_iterator<char>(in), {}) == "the new file",
               "said written, but not there");
  }
  return 0;
}
