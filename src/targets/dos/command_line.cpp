// The arguments: the command tail in the PSP, its length at offset 80h and its
// text from 81h. Every character of code 32 or less separates two arguments; there
// is no quoting.
#include "platform/dos.h"

namespace {

constexpr uintptr_t kTailLength = 0x80;
constexpr uintptr_t kTailText = 0x81;
// The PSP holds the tail up to offset FFh, its closing CR included.
constexpr uint8_t kTailCapacity = 127;

struct Word {
  uint8_t start;
  uint8_t length;
};

uint8_t tailLength() {
  uint8_t length = *reinterpret_cast<const volatile uint8_t*>(kTailLength);
  return length > kTailCapacity ? kTailCapacity : length;
}

char tailChar(uint8_t index) { return *reinterpret_cast<const volatile char*>(kTailText + index); }

bool separates(char c) { return static_cast<uint8_t>(c) <= 32; }

// Finds argument `index`; false when the tail has fewer.
bool findWord(uint16_t index, Word& word) {
  uint8_t length = tailLength();
  uint16_t seen = 0;
  uint8_t at = 0;
  while (true) {
    while (at < length && separates(tailChar(at))) ++at;
    if (at == length) return false;
    uint8_t start = at;
    while (at < length && !separates(tailChar(at))) ++at;
    if (seen++ == index) {
      word = Word{start, static_cast<uint8_t>(at - start)};
      return true;
    }
  }
}

}  // namespace

uint16_t argumentCount() {
  uint16_t count = 0;
  Word word{};
  while (findWord(count, word)) ++count;
  return count;
}

uint8_t argumentText(uint16_t index, char* text) {
  Word word{};
  if (!findWord(index, word)) return 0;
  for (uint8_t i = 0; i < word.length; ++i)
    text[i] = tailChar(static_cast<uint8_t>(word.start + i));
  return word.length;
}
