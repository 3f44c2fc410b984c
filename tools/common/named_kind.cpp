/*
 * Looks a path's ending up in one fixed table. Both public functions share that lookup: one hands
 * back the kind, the other words a complaint when it differs from the kind being written. An
 * unknown ending is never a mismatch.
 */
#include "tools/common/named_kind.h"

#include <cctype>
#include <cstring>

#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

namespace tool {

namespace {

// `ending` has no dot and must be in small letters, as only the path's side is lowered before
// comparing.
struct Ending {
  const char* ending;
  const char* kind;
  const char* what;  // "picture" or "clip"
};
constexpr Ending kEndings[] = {
    {"png", "PNG", "picture"},   {"gif", "GIF", "picture"},   {"jpg", "JPEG", "picture"},
    {"jpeg", "JPEG", "picture"}, {"webp", "WebP", "picture"}, {"bmp", "BMP", "picture"},
    {"tif", "TIFF", "picture"},  {"tiff", "TIFF", "picture"}, {"avif", "AVIF", "picture"},
    {"heic", "HEIC", "picture"}, {"ppm", "PNM", "picture"},   {"pnm", "PNM", "picture"},
    {"tga", "TGA", "picture"},   {"mp4", "MP4", "clip"},      {"m4v", "MP4", "clip"},
    {"mov", "MP4", "clip"},      {"webm", "WebM", "clip"},    {"mkv", "Matroska", "clip"},
    {"avi", "AVI", "clip"},
};

const Ending* endingOf(const std::string& path) {
  const std::string leaf = leafOf(path);
  const size_t dot = leaf.rfind('.');
  // A leading dot marks no ending: ".png" gives null, while "a.b.PNG" is looked up as "png".
  if (dot == std::string::npos || dot == 0) return nullptr;
  std::string ending = leaf.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char may hold.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Ending& known : kEndings)
    if (ending == known.ending) return &known;
  return nullptr;
}

}  // namespace

const char* namedKind(const std::string& path) {
  const Ending* ending = endingOf(path);
  return ending != nullptr ? ending->kind : nullptr;
}

std::string kindMismatch(const char* option, const char* kind, const std::string& path) {
  const Ending* ending = endingOf(path);
  // Kinds are compared, not endings, so both "a.jpg" and "a.jpeg" pass for "JPEG".
  if (ending == nullptr || std::strcmp(ending->kind, kind) == 0) return "";
  const std::string writes =
      std::strcmp(kind, "PNG") == 0 ? "writes PNG pictures" : std::string("writes a ") + kind;
  return std::string(option) + " " + writes + ": " + shownName(path) + " is the name of a " +
         ending->kind + " " + ending->what;
}

}  // namespace tool
