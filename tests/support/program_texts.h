// The program's console texts as the tests expect them (no test framework here:
// the fuzz targets use them too).
#pragma once

#include <string>
#include <vector>

namespace test {

// The program's console lines joined with CR LF, each ending with CR LF.
std::string crlf(const std::vector<std::string>& lines);
// The 13 intro lines for this base name.
std::vector<std::string> introLines(const std::string& base);

}  // namespace test
