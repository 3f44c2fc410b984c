// The program's spine: start, intro, graphics, end.
#pragma once

#include "app/short_string.h"
#include "keyboard/keyboard_hook.h"

// The first argument as typed, cut to 255 bytes.
extern ShortString baseName;

// The one keyboard hook of the program.
extern KeyboardHook keyboardHook;

// What a fatal stop must undo before it reports.
struct MachineTakeover {
  bool hookInstalled;
  bool graphicsMode;
};
extern MachineTakeover takeover;

// Runs the whole program and ends it through exitProgram.
[[noreturn]] void vistadorMain();

// Ends the run at once as a user's quit: hook removed, text mode, the closing
// line, status 0. The host calls it when its user closes the program's window.
[[noreturn]] void endProgramNow();

// Removes the hook and leaves graphics mode, whichever of the two is in force.
void releaseMachineForStop();
