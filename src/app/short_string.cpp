/*
 * Measures and joins text without ever exceeding the capacity: appending 4 bytes to a string of
 * length 253 copies two and leaves length 255.
 */
#include "app/short_string.h"

uint16_t textLength(const char* text) {
  uint16_t count = 0;
  while (text[count] != '\0') ++count;
  return count;
}

void appendText(ShortString& string, const char* text, uint16_t count) {
  uint16_t room = static_cast<uint16_t>(kShortStringCapacity - string.length);
  if (count > room) count = room;
  for (uint16_t i = 0; i < count; ++i) string.text[string.length + i] = text[i];
  string.length = static_cast<uint8_t>(string.length + count);
}
