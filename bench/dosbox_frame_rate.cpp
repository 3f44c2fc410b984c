// VISTADOR.COM's zoom in DOSBox at a fixed number of cycles a millisecond: how
// many frames a second it draws, and so how many instructions a sample takes.
//
// DOSBox runs the sample picture on a virtual display. A few captures of the
// zoom, seconds apart, are matched to the host build's frames; the frames between
// the first and the last capture over the time between them are the frame rate.
// A cycle is about one instruction, so cycles a second over samples a second
// (35,310 a frame) is the instructions a sample, everything in the frame loop
// included.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tests/dos/dosbox_session.h"

namespace {

using namespace dosbox;

constexpr int kCaptures = 4;
constexpr auto kCaptureGap = 3s;
constexpr double kSamplesPerFrame = 110 * 321;
// Frames the host searches for the captures: the zoom's first minute at 400
// frames a second.
constexpr uint32_t kFramesSearched = 24000;

int fail(const char* message) {
  std::fprintf(stderr, "bench-dos: %s\n", message);
  return 1;
}

}  // namespace

int main() {
  const std::string com = VISTADOR_COM_PATH;
  const std::string sample = VISTADOR_SOURCE_DIR "/assets/jupiter";
  if (!std::filesystem::exists(com)) return fail("no VISTADOR.COM: run make dos");
  test::VirtualDisplay display("1024x768x24");
  if (display.name().empty()) return fail("Xvfb did not start");

  DosMachine dos(com);
  std::filesystem::copy_file(sample + ".vga", dos.onDrive("jupiter.vga"));
  std::filesystem::copy_file(sample + ".pal", dos.onDrive("jupiter.pal"));
  dos.addRun(" jupiter");
  test::Child dosbox = dos.boot({"DISPLAY=" + display.name()});
  Window window(display);
  if (!window.find(30s)) return fail("no DOSBox window");
  if (!pressSpaceUntil(window, [&] { return window.size() == kGraphicsWindow; }))
    return fail("the zoom did not start");

  // Ctrl+F5 is DOSBox's capture; each press's moment is taken as the capture's.
  std::this_thread::sleep_for(1s);
  std::vector<Clock::time_point> moments;
  for (int i = 0; i < kCaptures; ++i) {
    if (i > 0) std::this_thread::sleep_until(moments.front() + i * kCaptureGap);
    moments.push_back(Clock::now());
    window.press("ctrl+F5");
  }
  for (auto deadline = Clock::now() + 10s;
       capturesIn(dos.captures()).size() < kCaptures && Clock::now() < deadline;)
    std::this_thread::sleep_for(100ms);
  window.press("Escape");
  if (dosbox.wait(60s) != 0) return fail("dosbox did not end");

  std::vector<std::string> files = capturesIn(dos.captures());
  if (files.size() != kCaptures) return fail("DOSBox did not write every capture");
  std::vector<Picture> pictures;
  for (const std::string& file : files) {
    std::optional<Picture> picture = readCapture(file);
    if (!picture) return fail("a capture is not 320 x 200 with 100 rows");
    pictures.push_back(*picture);
  }
  std::vector<FrameMatch> frames = matchFrames(sample, pictures, kFramesSearched);
  for (int i = 0; i < kCaptures; ++i) {
    if (!frames[i].frame) {
      std::fprintf(stderr, "bench-dos: %s is no frame of the host's; %s\n", files[i].c_str(),
                   describe(frames[i]).c_str());
      return 1;
    }
    std::printf("capture %d: frame %u at %.2f s\n", i + 1, *frames[i].frame,
                std::chrono::duration<double>(moments[i] - moments.front()).count());
  }

  double seconds = std::chrono::duration<double>(moments.back() - moments.front()).count();
  double framesPerSecond = (*frames.back().frame - *frames.front().frame) / seconds;
  double instructionsPerSample = kDosBoxCycles * 1000.0 / (framesPerSecond * kSamplesPerFrame);
  std::printf("DOSBox at cycles=fixed %d: %.1f frames/s, %.2f instructions per sample\n",
              kDosBoxCycles, framesPerSecond, instructionsPerSample);
  return 0;
}
