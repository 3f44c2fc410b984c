// Every console text of the program.
#pragma once

#include <cstdint>

#include "app/short_string.h"

inline constexpr char kImageExtension[] = ".vga";
inline constexpr char kPaletteExtension[] = ".pal";

// The intro's lines, the last one "Press Space to continue.".
inline constexpr uint16_t kIntroLineCount = 13;

void writeUsage();
void writeImageMissing(const ShortString& base);
void writePaletteMissing(const ShortString& base);
void writeIntro(const ShortString& base);
void writeClosingLine();
