// What the names a tool is given name: the folder and the entry in it, so that
// two outputs of one run are never the same file however their names are spelt.
#pragma once

#include <string>

namespace tool {

// The folder that holds `path` ("." for a bare name, "/" at the root) and the
// name in it.
std::string folderOf(const std::string& path);
std::string leafOf(const std::string& path);

// Whether two folder paths are the same folder ("out", "./out", "a/../out"); a
// folder that cannot be looked at is only itself as spelt.
bool sameFolder(const std::string& a, const std::string& b);

// Whether two paths name the same entry: the same name in the same folder.
bool sameEntry(const std::string& a, const std::string& b);

}  // namespace tool
