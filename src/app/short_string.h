// ShortString: a counted string of at most 255 bytes, the program's one string type.
// Joining and copying cut at 255 bytes; nothing is allocated.
#pragma once

#include <cstdint>

struct ShortString {
  uint8_t length;
  char text[255];
};

inline constexpr uint16_t kShortStringCapacity = 255;

// Length of a NUL-terminated literal.
uint16_t textLength(const char* text);

void appendText(ShortString& string, const char* text, uint16_t count);

inline void appendText(ShortString& string, const char* text) {
  appendText(string, text, textLength(text));
}

inline void appendText(ShortString& string, const ShortString& tail) {
  appendText(string, tail.text, tail.length);
}
