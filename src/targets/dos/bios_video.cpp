// Interrupt 10h function 0: set the video mode. A video BIOS may use any register
// it likes; all of them, FS included, are put back.
#include "platform/bios_video.h"

void setVideoMode(uint8_t mode) {
  asm volatile(
      "pushal\n\t"
      "pushw %%fs\n\t"
      "int $0x10\n\t"
      "popw %%fs\n\t"
      "popal"
      :
      : "a"(static_cast<uint16_t>(mode))
      : "memory", "cc");
}
