#include "app/messages.h"

#include "app/console.h"

namespace {

// Ten spaces open every indented intro line; trailing spaces belong to the text.
constexpr const char* kIntroHead[] = {
    "Vistador v1.0:",
    "All coding by QUENLOR.",
    "",
    "",
    "          My Email Address: ",
    "          quenlor@vistador.example ",
    "          No Source Code Available (yet).",
    "          Hit Esc to exit Vistador. ",
    "",
    "",
    "",
};

// The head, then the file name line and the line that asks for Space.
static_assert(sizeof kIntroHead / sizeof kIntroHead[0] + 2 == kIntroLineCount);

}  // namespace

void writeUsage() {
  writeLine("Usage:vistador [vga filename]");
  writeLine("For Example: vistador jupiter");
}

void writeImageMissing(const ShortString& base) {
  writeLine("Error:");
  writeLine("Image file:", base, kImageExtension);
  writeLine("File Not Found!");
}

void writePaletteMissing(const ShortString& base) {
  writeLine("Error:");
  writeLine("Palette file:", base, kPaletteExtension);
  writeLine("File Not Found!");
}

void writeIntro(const ShortString& base) {
  for (const char* line : kIntroHead) writeLine(line);
  writeLine("          Filename:", base, kImageExtension);
  writeLine("          Press Space to continue. ");
}

void writeClosingLine() { writeLine("Vistador v1.0:Program terminated"); }
