#pragma once

#include "app/short_string.h"

// True when the named file can be opened for reading and the name is not empty.
// Never stops the program: every failure of its open or close is a plain false.
bool fileExists(const ShortString& name);
