/*
 * Copies 128 by 128 texture entries onto 320-byte screen lines: x = y = 1 moves entry 129 to
 * offset 321.
 */
#include "assets/preview.h"

#include "assets/loop_counters.h"
#include "assets/texture_buffer.h"
#include "platform/video_memory.h"

void drawPreview() {
  for (loopI = 1; loopI <= 128; ++loopI) {
    for (loopJ = 1; loopJ <= 128; ++loopJ) {
      VideoMemory[static_cast<uint16_t>(loopJ * 320 + loopI)] = TextureBuffer[loopJ * 128 + loopI];
    }
  }
}
