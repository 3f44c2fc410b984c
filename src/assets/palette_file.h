// The palette file: 256 entries of red, green and blue levels 0..63, 768 bytes.
#pragma once

#include "app/short_string.h"

// Programs the 256 colour registers from the named file: entry v lands in register
// v + 1 (entry 255 in register 0). Any I/O failure stops the program.
void loadPalette(const ShortString& name);
