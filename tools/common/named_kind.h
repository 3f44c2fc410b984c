// The kind of file a name's ending says it is, for the outputs whose kind the
// tool chooses itself: a name that says another kind is a mistake to tell, not
// a file to write under a name that lies (ImageMagick and ffmpeg choose the kind
// by the ending too).
#pragma once

#include <string>

namespace tool {

// "PNG", "GIF", "JPEG", ... for a name ending in .png, .gif, .jpg (in any case of
// letters), among the picture and clip kinds known here; null for any other name.
const char* namedKind(const std::string& path);

// For an output of kind `kind` (as namedKind names it) given as `option`
// (--gif): empty when `path` says that kind or none known, else the problem
// ("--gif writes a GIF: zoom.png is the name of a PNG picture").
std::string kindMismatch(const char* option, const char* kind, const std::string& path);

}  // namespace tool
