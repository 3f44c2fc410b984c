/*
 * Puts its own rename, renameat, renameat2 and link in front of the C library's. Each first runs
 * the action set by onEveryMove, if there is one, then passes its arguments on unchanged and
 * returns the system's result.
 */
#include "tests/support/move_swaps.h"

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

namespace {

std::function<void(int, const std::string&)> everyMove;
int moves = 0;

void beforeMove(const char* to) {
  // Moves made while no action is set are not counted.
  if (everyMove) everyMove(++moves, to);
}

template <typename Function>
Function system(const char* name) {
  // RTLD_NEXT looks only in the objects after this one; a lookup that found the functions below
  // would make them call themselves without end.
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace test {

void onEveryMove(std::function<void(int move, const std::string& to)> action) {
  everyMove = std::move(action);
  moves = 0;
}

int systemRename(const char* from, const char* to) {
  return system<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // namespace test

extern "C" {
int rename(const char* from, const char* to) {
  beforeMove(to);
  return test::systemRename(from, to);
}
int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  beforeMove(to);
  return system<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         to);
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  beforeMove(to);
  return system<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      fromFolder, from, toFolder, to, flags);
}
int link(const char* from, const char* to) {
  beforeMove(to);
  return system<int (*)(const char*, const char*)>("link")(from, to);
}
}
