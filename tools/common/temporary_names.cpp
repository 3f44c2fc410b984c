#include "tools/common/temporary_names.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace tool {
namespace {

// A GIF and a picture pair at most are open at once; the rest is headroom.
constexpr int kSlots = 16;

struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
Slot slots[kSlots];

Slot folder;
std::atomic<int> folderDescriptor{-1};

// One entry as the getdents64 system call returns it.
struct FolderEntry {
  uint64_t inode;
  int64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// Removes what is in the open folder, with system calls only (a signal handler
// may use no more): each pass reads the folder from its start, until a pass
// removes nothing.
void emptyFolder(int descriptor) {
  alignas(8) char buffer[4096];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(descriptor, 0, SEEK_SET) != 0) return;
    for (;;) {
      const long count = ::syscall(SYS_getdents64, descriptor, buffer, sizeof buffer);
      if (count <= 0) break;
      for (long at = 0; at < count;) {
        const auto* entry = reinterpret_cast<const FolderEntry*>(buffer + at);
        at += entry->length;
        const char* name = entry->name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(descriptor, name, 0) == 0 || ::unlinkat(descriptor, name, AT_REMOVEDIR) == 0)
          removed = true;
      }
    }
  }
}

}  // namespace

int holdTemporaryName(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used.load()) continue;
    std::memcpy(slots[i].path, path, length + 1);
    slots[i].used.store(true);
    return i;
  }
  return -1;
}

void dropTemporaryName(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].used.store(false);
}

bool holdTemporaryFolder(const char* path, int descriptor) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX || folder.used.load()) return false;
  std::memcpy(folder.path, path, length + 1);
  folderDescriptor.store(descriptor);
  folder.used.store(true);
  return true;
}

void removeTemporaryFiles() {
  for (Slot& slot : slots)
    if (slot.used.exchange(false)) ::unlink(slot.path);
  if (folder.used.exchange(false)) {
    const int descriptor = folderDescriptor.exchange(-1);
    emptyFolder(descriptor);
    ::close(descriptor);
    ::rmdir(folder.path);
  }
}

}  // namespace tool
