// The 80 x 25 text screen, written as the BIOS teletype writes it: carriage
// return, line feed, backspace, bell and tab as on a PC, wrapping at column 80 and
// scrolling up at the bottom.
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"

namespace pc {
namespace {

shell::Lock screenMutex;
TextPicture screen;

void clearLocked() {
  for (auto& row : screen.characters) row.fill(' ');
  screen.cursorColumn = 0;
  screen.cursorRow = 0;
}

void lineFeedLocked() {
  if (screen.cursorRow + 1 < TextPicture::kRows) {
    ++screen.cursorRow;
    return;
  }
  for (int row = 1; row < TextPicture::kRows; ++row)
    screen.characters[row - 1] = screen.characters[row];
  screen.characters[TextPicture::kRows - 1].fill(' ');
}

void putLocked(uint8_t byte) {
  switch (byte) {
    case '\r':
      screen.cursorColumn = 0;
      return;
    case '\n':
      lineFeedLocked();
      return;
    case '\b':
      if (screen.cursorColumn > 0) --screen.cursorColumn;
      return;
    case '\a':
      return;
    case '\t':
      do putLocked(' ');
      while (screen.cursorColumn % 8 != 0);
      return;
    default:
      screen.characters[screen.cursorRow][screen.cursorColumn] = byte;
      if (++screen.cursorColumn == TextPicture::kColumns) {
        screen.cursorColumn = 0;
        lineFeedLocked();
      }
  }
}

}  // namespace

std::string TextPicture::row(int index) const {
  const auto& chars = characters[index];
  std::string text(chars.begin(), chars.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TextPicture textPicture() {
  shell::Hold lock(screenMutex);
  return screen;
}

namespace internal {

void clearTextScreen() {
  shell::Hold lock(screenMutex);
  clearLocked();
}

void putTextBytes(std::string_view bytes) {
  shell::Hold lock(screenMutex);
  for (char byte : bytes) putLocked(static_cast<uint8_t>(byte));
}

}  // namespace internal
}  // namespace pc
