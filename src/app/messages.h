// Every console text of the program.
#pragma once

#include "app/short_string.h"

inline constexpr char kImageExtension[] = ".vga";
inline constexpr char kPaletteExtension[] = ".pal";

void writeUsage();
void writeImageMissing(const ShortString& base);
void writePaletteMissing(const ShortString& base);
void writeIntro(const ShortString& base);
void writeClosingLine();
