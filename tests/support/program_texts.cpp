/*
 * Builds the text a run should print, to be compared byte for byte with the captured output; a
 * blank line is an empty string, which crlf turns into a bare CR LF.
 */
#include "tests/support/program_texts.h"

namespace test {

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The base goes in as given, folder included, so pass the same string the program gets as its
// argument.
std::vector<std::string> introLines(const std::string& base) {
  return {"Vistador v1.0:",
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
          "          Filename:" + base + ".vga",
          "          Press Space to continue. "};
}

}  // namespace test
