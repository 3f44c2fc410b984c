// Races on the moves of finished files into place, scripted: a program built with
// move_swaps.cpp has its own rename, renameat, renameat2 and link, which run an
// action right before each move and then make the system's own call. (For the
// test of the move into place and its fuzz target; nothing else may link it.)
#pragma once

#include <functional>
#include <string>

namespace test {

// Runs `action` right before each move from now on, with the move's number (1 for
// the first) and the name it goes to; an empty action stops it.
void onEveryMove(std::function<void(int move, const std::string& to)> action);

// The system's own rename, which no action sees.
int systemRename(const char* from, const char* to);

}  // namespace test
