/*
 * Empties what one run leaves for the next: vistadorMain appends to baseName, so without this a
 * second run would join both names.
 */
#include "app/program_state.h"

#include "app/program_flow.h"
#include "assets/loop_counters.h"
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "keyboard/keyboard_hook.h"

void resetProgramState() {
  baseName = ShortString{};
  takeover = MachineTakeover{};
  for (uint8_t& entry : TextureBuffer) entry = 0;
  loopI = 0;
  loopJ = 0;
  ViewWindow = ViewWindowState{};
  for (SharedByte& entry : KeyStateTable) entry.store(0);
  extendedPrefix.store(0);
  savedKeyboardVector = InterruptVector{};
}
