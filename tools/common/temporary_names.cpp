#include "tools/common/temporary_names.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace output {
namespace {

// A GIF and a picture pair at most are open at once; the rest is headroom.
constexpr int kSlots = 16;

struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
Slot slots[kSlots];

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

void removeTemporaryFiles() {
  for (Slot& slot : slots)
    if (slot.used.exchange(false)) ::unlink(slot.path);
}

}  // namespace output
