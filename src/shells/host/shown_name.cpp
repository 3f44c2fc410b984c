/*
 * Makes a name printable on one line, rebuilding it character by character only when it holds a
 * control character.
 */
#include "shells/host/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

bool isControl(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and count as controls without this
  // cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string shownName(const std::string& name) {
  if (std::none_of(name.begin(), name.end(), isControl)) return name;
  std::string shown = "$'";
  for (char c : name) {
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\\':
      case '\'':
        shown += '\\';
        shown += c;
        break;
      default:
        if (isControl(c)) {
          // Four characters and the NUL: byte 0x1B becomes \x1B.
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
          shown += escape;
        } else {
          shown += c;
        }
    }
  }
  return shown + "'";
}

}  // namespace host
