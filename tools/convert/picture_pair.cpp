#include "tools/convert/picture_pair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tools/common/output_file.h"
#include "tools/convert/pipeline/picture_files.h"

namespace convert {

namespace {

// The file at `path`, or 0.
ino_t inodeAt(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One new file moved into place. What was there before is kept under the new
// file's temporary name until the pair is complete, so that it can be put back.
// Whatever a race puts at either name meanwhile is left alone: only the new file
// and the old one are ever moved back or removed.
struct Placement {
  tool::OutputFile file;
  ino_t own = 0, old = 0;  // the new file; the old one, once exchanged
  bool replaced = false;   // the old file now lives at the temporary name
  bool placed = false;

  bool place(bool replace, std::string& error) {
    switch (tool::moveIntoPlace(file.temporary(), file.target(), replace, error)) {
      case tool::Placed::no:
        return false;
      case tool::Placed::overtaken:
        file.release();  // what has the temporary name now is not the run's
        return false;
      case tool::Placed::exchanged:
        replaced = true;
        old = inodeAt(file.temporary());
        break;
      case tool::Placed::intoEmptyName:
      case tool::Placed::replaced:
        break;
    }
    placed = true;
    return true;
  }

  void undo() {
    if (!placed || inodeAt(file.target()) != own) return;
    const std::string& target = file.target();
    const std::string& temporary = file.temporary();
    if (replaced)
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else
      ::unlink(target.c_str());
    placed = replaced = false;
  }

  // The temporary name holds the old file after an exchange, and the new one if
  // it was never placed: either way it goes. A new file moved into place stays,
  // and so does anything else a race put there.
  void tidy() {
    const ino_t there = inodeAt(file.temporary());
    if (there != 0 && (there == own || there == old))
      file.abandon();
    else
      file.release();
  }
};

}  // namespace

bool writePicturePair(const std::string& base, const IndexedPicture& picture, bool replace,
                      std::string& error) {
  const std::string paths[2] = {base + ".vga", base + ".pal"};
  for (const std::string& path : paths)
    if (!tool::checkTarget(path, replace, error)) return false;

  const std::vector<uint8_t> contents[2] = {pictureFileBytes(picture), paletteFileBytes(picture)};

  // Both files complete and on the disk before either is moved.
  Placement placements[2];
  for (int i = 0; i < 2; ++i) {
    tool::OutputFile& file = placements[i].file;
    if (!file.open(paths[i], error) || !file.write(contents[i].data(), contents[i].size(), error) ||
        !file.close(true, error))
      return false;
    placements[i].own = inodeAt(file.temporary());
  }
  // The two moves follow each other with nothing in between, and no stop signal
  // comes between them: it takes effect once both files are new or both are old.
  tool::SignalsHeld held;
  bool done = true;
  for (int i = 0; i < 2 && done; ++i) done = placements[i].place(replace, error);
  if (!done)
    for (Placement& placement : placements) placement.undo();
  for (Placement& placement : placements) placement.tidy();
  return done;
}

}  // namespace convert
