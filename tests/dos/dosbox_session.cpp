#include "tests/dos/dosbox_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "machine/pc.h"
#include "machine/probes.h"
#include "tools/record/zoom_session.h"

namespace dosbox {
namespace {

// The host's picture on show: the 100 rows through the colour registers.
Picture hostPicture() {
  Picture picture(kWidth * kRows);
  for (int offset = 0; offset < kWidth * kRows; ++offset) {
    pc::Colour c = pc::colourRegister(pc::probes::videoByte(static_cast<uint16_t>(offset)));
    picture[offset] = {pc::eightBitLevel(c.red), pc::eightBitLevel(c.green),
                       pc::eightBitLevel(c.blue)};
  }
  return picture;
}

bool rowEquals(const Picture& a, const Picture& b, int row) {
  return std::equal(a.begin() + row * kWidth, a.begin() + (row + 1) * kWidth,
                    b.begin() + row * kWidth);
}

// DOSBox draws a screen in four bands of 25 rows, each band at its own moment,
// while the program draws the frames straight into the memory on show.
constexpr int kRowsPerBand = 25;

// A screen takes DOSBox a refresh, 1/70 s, and the program may draw a few frames
// meanwhile: the bands of one capture show frames this far apart at most.
constexpr uint32_t kFramesPerScreen = 4;

// True when this band of the capture shows frame `older` torn by frame `newer`,
// the one drawn after it: rows above one tear row from `newer`, rows below it
// from `older`, and the tear row's pixels from either.
bool bandShowsTornFrame(const Picture& capture, const Picture& older, const Picture& newer,
                        int band) {
  int tear = band * kRowsPerBand, end = tear + kRowsPerBand;
  while (tear < end && rowEquals(capture, newer, tear)) ++tear;
  if (tear == end) return true;
  for (int x = 0; x < kWidth; ++x) {
    const Rgb& c = capture[tear * kWidth + x];
    if (c != older[tear * kWidth + x] && c != newer[tear * kWidth + x]) return false;
  }
  for (int row = tear + 1; row < end; ++row)
    if (!rowEquals(capture, older, row)) return false;
  return true;
}

// The first frame n such that band 0 shows n torn by n + 1 and each band below
// shows a pair at least as late as the band above it, within kFramesPerScreen of
// n. tornAt[band] lists the frames m, in order, that the band shows torn by m + 1.
std::optional<uint32_t> firstScreen(const std::vector<std::vector<uint32_t>>& tornAt) {
  for (uint32_t n : tornAt[0]) {
    uint32_t at = n;
    bool fits = true;
    for (size_t band = 1; band < tornAt.size() && fits; ++band) {
      auto later = std::lower_bound(tornAt[band].begin(), tornAt[band].end(), at);
      fits = later != tornAt[band].end() && *later <= n + kFramesPerScreen;
      if (fits) at = *later;
    }
    if (fits) return n;
  }
  return std::nullopt;
}

}  // namespace

// A DOSBox capture: 320 x 200, each row of display memory two lines tall.
std::optional<Picture> readCapture(const std::string& path) {
  test::RgbImage image = test::readPng(path);
  if (image.width != kWidth || image.height != 2 * kRows) return std::nullopt;
  const std::vector<uint8_t>& rgb = image.pixels;
  Picture picture(kWidth * kRows);
  for (int row = 0; row < kRows; ++row)
    for (int x = 0; x < kWidth; ++x)
      for (int line = 0; line < 2; ++line) {
        const uint8_t* at = &rgb[((2 * row + line) * kWidth + x) * 3];
        Rgb colour{at[0], at[1], at[2]};
        if (line == 1 && colour != picture[row * kWidth + x]) return std::nullopt;
        picture[row * kWidth + x] = colour;
      }
  return picture;
}

// Looks for each capture among frames 0..lastFrame of the host's run of this
// picture (0 = right after the zoom start).
std::vector<FrameMatch> matchFrames(const std::string& base, const std::vector<Picture>& captures,
                                    uint32_t lastFrame) {
  std::vector<FrameMatch> matches(captures.size());
  constexpr int kBands = kRows / kRowsPerBand;
  std::vector<std::vector<std::vector<uint32_t>>> tornAt(
      captures.size(), std::vector<std::vector<uint32_t>>(kBands));
  record::ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.rangeFirst = 0;
  session.rangeLast = lastFrame;
  Picture previous;
  session.onFrame = [&](uint32_t frame) {
    Picture current = hostPicture();
    for (size_t i = 0; i < captures.size(); ++i) {
      FrameMatch& match = matches[i];
      if (!previous.empty())
        for (int band = 0; band < kBands; ++band)
          if (bandShowsTornFrame(captures[i], previous, current, band))
            tornAt[i][band].push_back(frame - 1);
      int rows = 0;
      std::string unlike;
      for (int row = 0; row < kRows; ++row) {
        if (rowEquals(captures[i], current, row))
          ++rows;
        else
          unlike += " " + std::to_string(row);
      }
      if (rows > match.closestRows) {
        match.closest = frame;
        match.closestRows = rows;
        match.rowsUnlike = unlike;
      }
    }
    previous = std::move(current);
  };
  session.run({base});
  ::close(session.standardOutput);
  for (size_t i = 0; i < captures.size(); ++i) matches[i].frame = firstScreen(tornAt[i]);
  return matches;
}

std::string describe(const FrameMatch& match) {
  return "closest: frame " + std::to_string(match.closest) + ", rows unlike:" + match.rowsUnlike;
}

std::vector<std::string> capturesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".png") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace dosbox
