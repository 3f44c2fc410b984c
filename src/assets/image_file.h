// The picture file: 4 bytes never read, then 128 rows of 128 pixel bytes, top row first.
#pragma once

#include "app/short_string.h"

// Fills the TextureBuffer from the named file; any I/O failure stops the program.
void loadImage(const ShortString& name);
