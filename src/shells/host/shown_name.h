// A file name as the messages of the window and the tools show it.
#pragma once

#include <string>

namespace host {

// `name` as it is, unless it holds a control character (a newline, a tab, an
// escape sequence...), which would break the message's line or the terminal:
// then it is shown quoted as a shell would read it back, $'...', each control
// character as \n, \t, \r or \xHH and every backslash and quote escaped.
std::string shownName(const std::string& name);

}  // namespace host
