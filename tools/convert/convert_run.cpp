/*
 * Runs the converter from command line to exit status. The words are first turned into settings
 * and names, then every output name is checked, so that a bad command line or target ends the run
 * before the image is decoded. The decoded pixels go through convertPixels, and the resulting
 * picture feeds both the file pair and the optional preview. Each stage that fails prints its
 * reason and returns its own status at once, so later stages can rely on the earlier ones.
 */
#include "tools/convert/convert_run.h"

#include <string>
#include <vector>

#include "shells/host/exit_statuses.h"
#include "shells/host/formatted_text.h"
#include "tools/common/command_line.h"
#include "tools/common/named_kind.h"
#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"
#include "tools/common/tool_process.h"
#include "tools/convert/picture_pair.h"
#include "tools/convert/pipeline/convert_pixels.h"
#include "tools/convert/source_image.h"

namespace {

constexpr tool::Synopsis kSynopsis = {.usage = "[OPTION]... IMAGE BASE",
                                      .otherUsage = "[OPTION]... IMAGE -o BASE"};

constexpr const char* kHelp =
    "Writes BASE.vga and BASE.pal, the 128 x 128 picture of IMAGE in at most 256\n"
    "colours the VGA can show, for vistador BASE. IMAGE is a PNG, JPEG, GIF, BMP,\n"
    "TIFF, WebP, HEIC, AVIF, PNM or TGA file, known by its contents; - reads it from\n"
    "standard input. BASE given as BASE.vga or BASE.pal means BASE.\n"
    "\n"
    "  -o, --out=BASE          the files' name, instead of the second name\n"
    "      --fit               the whole image, padded with black (default: its\n"
    "                          centred square)\n"
    "      --tile              blend the edges so that the repeated picture has no\n"
    "                          seams\n"
    "      --dither=MODE       floyd-steinberg spreads each pixel's colour error to\n"
    "                          its neighbours; none (the default): the nearest colour\n"
    "      --preview=FILE.png  also the picture as the VGA shows it, twice the size;\n"
    "                          - writes it to standard output\n"
    "  -f, --force             replace an existing BASE.vga, BASE.pal and preview\n"
    "  -q, --quiet             no line of what was written\n"
    "  -h, --help              this text\n"
    "      --version           the version\n"
    "\n";

// The help's last lines, each status by its name.
std::string helpStatuses() {
  // The numbers come from the constants the run returns, so the help cannot drift from the real
  // statuses.
  return host::formatted(
      "Exit status: 0 done, %d a bad command line, %d not an image (or damaged, or\n"
      "too large), %d an image that cannot be read, %d no memory for it, %d a file\n"
      "that cannot be written, %d output lost.\n",
      host::kBadCommandLine, host::kNotAnImage, host::kCannotRead, host::kOutOfResources,
      host::kCannotWrite, host::kOutputLost);
}

int usage(const std::string& problem) { return tool::usageError(problem.c_str(), kSynopsis); }

int fail(int status, const std::string& message) {
  tool::printMessage("%s\n", message.c_str());
  return status;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the subtraction is unsigned: for "a" and ".vga" it would
  // wrap round to a huge position.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int runConverter(int argc, char** argv) {
  // The options, in the order of their table below.
  enum { kOut, kFit, kTile, kDither, kPreview, kForce, kQuiet, kHelpOption, kVersion };
  // A row's position is its option's number in the enum: "fit" is row 1 and kFit is 1. Adding or
  // moving a row means the same change there.
  static const std::vector<tool::OptionSpec> kOptions = {
      {"out", 'o', true},     {"fit", '\0', false},    {"tile", '\0', false},
      {"dither", '\0', true}, {"preview", '\0', true}, {"force", 'f', false},
      {"quiet", 'q', false},  {"help", 'h', false},    {"version", '\0', false}};
  std::vector<tool::CommandWord> words;
  const std::string problem = tool::readCommandLine(argc, argv, kOptions, words);
  std::vector<std::string> names;
  convert::Framing framing = convert::Framing::crop;
  convert::Dither dither = convert::Dither::none;
  bool tile = false, force = false, quiet = false;
  std::string preview, out;
  // Words take effect in order, so the last of a repeated option wins. A bad --dither before
  // --help is an error; after it, the help has already been answered.
  for (const tool::CommandWord& word : words) {
    switch (word.option) {
      case tool::CommandWord::kOperand:
        names.push_back(word.value);
        break;
      case kOut:
        out = word.value;
        // Refused here because an empty `out` means below that the option was not given.
        if (out.empty()) return usage("--out needs a name");
        break;
      case kFit:
        framing = convert::Framing::fit;
        break;
      case kTile:
        tile = true;
        break;
      case kForce:
        force = true;
        break;
      case kQuiet:
        quiet = true;
        break;
      case kPreview:
        preview = word.value;
        break;
      case kDither:
        if (word.value == "none")
          dither = convert::Dither::none;
        else if (word.value == "floyd-steinberg")
          dither = convert::Dither::floydSteinberg;
        else
          return usage("unknown dithering " + tool::shownName(word.value) +
                       ": none or floyd-steinberg");
        break;
      case kHelpOption:
        return tool::answerHelp(kSynopsis, kHelp + helpStatuses());
      case kVersion:
        return tool::answerVersion();
    }
  }
  // Held back until the loop is done, so that a --help or --version among the words read is
  // answered rather than the problem.
  if (!problem.empty()) return usage(problem);
  // Appended last, so BASE is names[1] in both forms. IMAGE with -o BASE gives two names; a second
  // operand beside -o makes three and is refused.
  if (!out.empty()) names.push_back(out);
  if (names.size() != 2)
    return usage(names.size() < 2 ? "needs IMAGE and BASE"
                 : out.empty()    ? "too many names"
                                  : "too many names: BASE is --out's");
  std::string image = names[0], base = names[1];
  // BASE names both files; a name given with either ending means the same.
  if (endsWith(base, ".vga") || endsWith(base, ".pal")) base.resize(base.size() - 4);
  // Tested after the ending is cut: ".vga" has become empty and "out/.pal" has become "out/", and
  // neither leaves a file name. The message shows the name as it was typed.
  if (base.empty() || base.back() == '/')
    return usage("BASE must name a file: " + tool::shownName(names[1]));
  if (tool::isStandardOutput(base))
    return usage(
        "BASE cannot be - (standard output): it names two files, BASE.vga and "
        "BASE.pal (./- for files called -.vga and -.pal)");
  if (!preview.empty() && !tool::isStandardOutput(preview))
    if (const std::string mismatch = tool::kindMismatch("--preview", "PNG", preview);
        !mismatch.empty())
      return usage(mismatch + "; give it a .png name");
  // Two outputs of the run are never one file.
  for (const char* end : {".vga", ".pal"})
    if (!preview.empty() && tool::sameEntry(preview, base + end))
      return usage("--preview " + tool::shownName(preview) + " is also the " +
                   (end == std::string(".vga") ? "picture " : "palette ") +
                   tool::shownName(base + end));
  // Every name the run will write, checked before any work.
  std::string error;
  // `preview` is empty when none was asked for, and is then skipped. `force` is passed again to
  // the writers below, as a file may appear while the image is being converted.
  for (const std::string& path : {base + ".vga", base + ".pal", preview}) {
    if (path.empty()) continue;
    if (!tool::checkTarget(path, force, error) || !tool::checkFolder(path, error))
      return fail(host::kCannotWrite, error);
  }

  if (!convert::startImageLibrary(argv[0], error)) return fail(host::kCannotWrite, error);
  convert::DecodedImage decoded;
  // A cache that cannot be written counts as a file that cannot be written, not as a fault of the
  // image. Damaged, oversized and refused images share one status, and only `error` tells them
  // apart.
  switch (convert::decodeImage(image, decoded, error)) {
    case convert::ReadResult::read:
      break;
    case convert::ReadResult::unreadable:
      return fail(host::kCannotRead, error);
    case convert::ReadResult::cannotCache:
      return fail(host::kCannotWrite, error);
    case convert::ReadResult::notAnImage:
    case convert::ReadResult::tooLarge:
    case convert::ReadResult::notAccepted:
      return fail(host::kNotAnImage, error);
  }
  convert::IndexedPicture picture = convert::convertPixels(decoded.rgba.data(), decoded.width,
                                                           decoded.height, {framing, tile, dither});
  // The pair is written before the preview, so a preview that fails leaves the new BASE.vga and
  // BASE.pal in place.
  if (!convert::writePicturePair(base, picture, force, error))
    return fail(host::kCannotWrite, error);
  // The 2 is the scale: 128 x 128 becomes 256 x 256.
  if (!preview.empty() && !convert::writePreview(preview, picture, 2, force, error))
    return fail(host::kCannotWrite, error);
  // This line goes to standard error, so it cannot mix with a preview sent to standard output.
  if (!quiet)
    tool::printMessage("wrote %s and %s (%d colours)\n", tool::shownName(base + ".vga").c_str(),
                       tool::shownName(base + ".pal").c_str(), picture.coloursUsed);
  // Kept last, after all output: it flushes both streams, and a lost preview or message turns
  // success into kOutputLost.
  return tool::standardStreamsWritten() ? 0 : host::kOutputLost;
}
