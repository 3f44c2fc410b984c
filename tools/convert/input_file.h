// Reading the user's image file whole, before anything looks at its contents.
#pragma once

#include <cstddef>
#include <string>

namespace convert {

// The largest image file read.
inline constexpr size_t kMaxImageFileBytes = size_t{256} << 20;

// The image's name that stands for standard input.
inline constexpr char kStandardInput[] = "-";

enum class InputResult { read, unreadable, tooLarge };

// The image's name in messages: "standard input", or the file's name.
std::string imageName(const std::string& path);

// The bytes of the regular file `path`, or of standard input for "-" (a pipe or
// a file, not the terminal). Anything else (a folder, a FIFO, a device, a
// socket) is refused before a byte is read, and so is a file larger than
// kMaxImageFileBytes: no more than that is ever held. On failure says why in
// one line.
InputResult readInputFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace convert
