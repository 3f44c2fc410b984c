// Writing a picture and its palette, BASE.vga and BASE.pal, as one: either both
// files end up new and complete, or both stay as they were.
#pragma once

#include <string>

#include "tools/convert/pipeline/dac_quantiser.h"

namespace convert {

// BASE.vga: 4 zero header bytes, then the 128 x 128 pixel bytes, top row first;
// BASE.pal: the 256 entries' levels. Without `replace`, an existing BASE.vga or
// BASE.pal is an error. On failure returns false and says why in one line.
bool writePicturePair(const std::string& base, const IndexedPicture& picture, bool replace,
                      std::string& error);

}  // namespace convert
