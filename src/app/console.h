// Console lines on standard output, each ending in CR LF and tested once written.
#pragma once

#include "app/short_string.h"

void writeLine(const char* text);
// A line of three pieces: text, a base name, an extension.
void writeLine(const char* text, const ShortString& name, const char* extension);
