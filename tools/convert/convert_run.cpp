#include "tools/convert/convert_run.h"

#include <cstdio>
#include <string>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"
#include "tools/common/tool_process.h"
#include "tools/convert/picture_pair.h"
#include "tools/convert/pipeline/convert_pixels.h"
#include "tools/convert/source_image.h"

namespace {

// Exit statuses, as the BSD sysexits (64, a bad command line, is usageError's;
// 74, lost output, tool::kOutputLost).
constexpr int kNotAnImage = 65;
constexpr int kCannotRead = 66;
constexpr int kCannotWrite = 73;

constexpr const char* kSynopsis =
    "usage: vistador-convert IMAGE BASE [--fit] [--tile] [--dither none|floyd-steinberg] "
    "[--force]\n"
    "                        [--preview FILE.png]\n";

constexpr const char* kHelp =
    "  writes BASE.vga and BASE.pal, the 128 x 128 picture of IMAGE in at most 256 colours\n"
    "  --fit     the whole image, padded with black (default: its centred square)\n"
    "  --tile    blend the edges so that the repeated picture has no seams\n"
    "  --dither  floyd-steinberg spreads each pixel's colour error to its neighbours\n"
    "            (default: none, the nearest colour)\n"
    "  --force   replace an existing BASE.vga, BASE.pal and preview\n"
    "  --preview also write the picture as the VGA shows it, twice the size, as PNG\n"
    "  --help, --version\n"
    "Status: 0 done, 64 a bad command line, 65 not an image (or damaged, or too\n"
    "large), 66 an image that cannot be read, 71 no memory for it, 73 a file that\n"
    "cannot be written, 74 output lost.\n";

int usage(const std::string& problem) {
  return tool::usageError("vistador-convert", problem.c_str(), kSynopsis);
}

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "vistador-convert: %s\n", message.c_str());
  return status;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int runConverter(int argc, char** argv) {
  std::vector<std::string> names;
  convert::Framing framing = convert::Framing::crop;
  convert::Dither dither = convert::Dither::none;
  bool tile = false, force = false, optionsEnded = false;
  std::string preview;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      names.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--fit") {
      framing = convert::Framing::fit;
    } else if (word == "--tile") {
      tile = true;
    } else if (word == "--force") {
      force = true;
    } else if (word == "--preview") {
      if (i + 1 == argc) return usage("--preview needs a file name");
      preview = argv[++i];
    } else if (word == "--dither" || word.rfind("--dither=", 0) == 0) {
      std::string value;
      if (word == "--dither") {
        if (i + 1 == argc) return usage("--dither needs a value: none or floyd-steinberg");
        value = argv[++i];
      } else {
        value = word.substr(9);
      }
      if (value == "none")
        dither = convert::Dither::none;
      else if (value == "floyd-steinberg")
        dither = convert::Dither::floydSteinberg;
      else
        return usage("unknown dithering " + tool::shownName(value) + ": none or floyd-steinberg");
    } else if (word == "--help" || word == "-h") {
      return tool::answerHelp(kSynopsis, kHelp);
    } else if (word == "--version") {
      return tool::answerVersion("vistador-convert");
    } else {
      return usage("unknown option " + tool::shownName(word));
    }
  }
  if (names.size() != 2) return usage(names.size() < 2 ? "needs IMAGE and BASE" : "too many names");
  std::string image = names[0], base = names[1];
  // BASE names both files; a name given with either ending means the same.
  if (endsWith(base, ".vga") || endsWith(base, ".pal")) base.resize(base.size() - 4);
  if (base.empty() || base.back() == '/')
    return usage("BASE must name a file: " + tool::shownName(names[1]));
  // Two outputs of the run are never one file.
  for (const char* end : {".vga", ".pal"})
    if (!preview.empty() && output::sameEntry(preview, base + end))
      return usage("--preview " + tool::shownName(preview) + " is also the " +
                   (end == std::string(".vga") ? "picture " : "palette ") +
                   tool::shownName(base + end));
  // Every name the run will write, checked before any work.
  std::string error;
  for (const std::string& path : {base + ".vga", base + ".pal", preview}) {
    if (path.empty()) continue;
    if (!output::checkTarget(path, force, error) || !output::checkFolder(path, error))
      return fail(kCannotWrite, error);
  }

  if (!convert::startImageLibrary(argv[0], error)) return fail(kCannotWrite, error);
  convert::DecodedImage decoded;
  switch (convert::decodeImage(image, decoded, error)) {
    case convert::ReadResult::read:
      break;
    case convert::ReadResult::unreadable:
      return fail(kCannotRead, error);
    case convert::ReadResult::notAnImage:
    case convert::ReadResult::tooLarge:
    case convert::ReadResult::notAccepted:
      return fail(kNotAnImage, error);
  }
  convert::IndexedPicture picture = convert::convertPixels(decoded.rgba.data(), decoded.width,
                                                           decoded.height, {framing, tile, dither});
  if (!convert::writePicturePair(base, picture, force, error)) return fail(kCannotWrite, error);
  if (!preview.empty() && !convert::writePreview(preview, picture, 2, force, error))
    return fail(kCannotWrite, error);
  std::printf("vistador-convert: wrote %s and %s (%d colours)\n",
              tool::shownName(base + ".vga").c_str(), tool::shownName(base + ".pal").c_str(),
              picture.coloursUsed);
  return tool::standardStreamsWritten() ? 0 : tool::kOutputLost;
}
