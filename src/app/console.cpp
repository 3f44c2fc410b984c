/*
 * Gathers the pieces of a line in one shared buffer, so that finishLine can send it with a single
 * write.
 */
#include "app/console.h"

#include "app/io_check.h"
#include "platform/dos.h"

namespace {

// The longest line is the intro's file name line: 19 + 255 + 4 bytes and CR LF.
constexpr uint16_t kLineCapacity = 300;

char lineBytes[kLineCapacity];
uint16_t lineLength;

// Bytes beyond the buffer's 300 are dropped silently.
void put(const char* text, uint16_t count) {
  for (uint16_t i = 0; i < count && lineLength < kLineCapacity; ++i)
    lineBytes[lineLength++] = text[i];
}

// The length is cleared before the check, since checkIo does not return on an error.
void finishLine() {
  put("\r\n", 2);
  uint16_t error = writeStandardOutput(lineBytes, lineLength);
  lineLength = 0;
  checkIo(error, IoSite::ConsoleLine);
}

}  // namespace

void writeLine(const char* text) {
  put(text, textLength(text));
  finishLine();
}

void writeLine(const char* text, const ShortString& name, const char* extension) {
  put(text, textLength(text));
  put(name.text, name.length);
  put(extension, textLength(extension));
  finishLine();
}
