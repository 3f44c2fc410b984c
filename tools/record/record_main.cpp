// vistador-record: runs the program headless on the simulated PC and saves frames
// of its zoom as PNG pictures.
//
//   vistador-record [ARGUMENT...] [--frame N]... [--out PREFIX]
//
// The arguments are the program's own command line (normally one base name). The
// program's standard output passes through unchanged and the tool exits with the
// program's status; the tool's own messages go to standard error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_process.h"
#include "pc.h"
#include "png_file.h"
#include "zoom_session.h"

namespace {

constexpr int kUsageError = 64;
constexpr int kCannotWrite = 73;

int usage(const char* problem) {
  std::fprintf(stderr,
               "vistador-record: %s\n"
               "usage: vistador-record BASE --frame N [--frame M ...] --out PREFIX\n"
               "  writes PREFIX-N.png, the 320 x 400 picture on show right after frame N\n"
               "  (0: right after the zoom starts); BASE names BASE.vga and BASE.pal\n",
               problem);
  return kUsageError;
}

bool parseFrame(const char* text, uint32_t& frame) {
  if (*text == '\0') return false;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || text[0] == '-' || value > 100'000'000) return false;
  frame = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  pc::prepareHostProcess();
  std::vector<std::string> arguments;
  ZoomSession session;
  std::string prefix;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      arguments.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--frame" || word == "--out") {
      if (i + 1 == argc) return usage((word + " needs a value").c_str());
      const char* value = argv[++i];
      uint32_t frame = 0;
      if (word == "--out") {
        prefix = value;
      } else if (parseFrame(value, frame)) {
        session.frames.insert(frame);
      } else {
        return usage(("not a frame number: " + std::string(value)).c_str());
      }
    } else if (word == "--help" || word == "-h") {
      usage("runs the program headless and saves frames of its zoom");
      return 0;
    } else {
      return usage(("unknown option " + word).c_str());
    }
  }
  if (!session.frames.empty() && prefix.empty()) return usage("--frame needs --out PREFIX");

  bool writeFailed = false;
  session.onFrame = [&](uint32_t frame) {
    std::string path = prefix + "-" + std::to_string(frame) + ".png";
    std::string error;
    if (!writeRgbPng(path, pc::GraphicsPicture::kWidth, pc::GraphicsPicture::kScanLines,
                     pc::rgbPixels(pc::graphicsPicture()), error)) {
      std::fprintf(stderr, "vistador-record: %s\n", error.c_str());
      writeFailed = true;
    }
  };
  int status = session.run(arguments);
  for (uint32_t frame : session.frames) {
    if (frame > session.framesDrawn || !session.zoomStarted)
      std::fprintf(stderr, "vistador-record: frame %u was not drawn: the program ended before it\n",
                   frame);
  }
  return writeFailed ? kCannotWrite : status;
}
