// The program's BIOS video service on the simulated PC.
#include "platform/bios_video.h"

#include "machine/processor_side.h"

static_assert(kTextMode == pc::kTextMode && kGraphicsMode == pc::kMode13h,
              "the program asks for the modes the adapter knows");

void setVideoMode(uint8_t mode) { pc::bios::setVideoMode(mode); }
