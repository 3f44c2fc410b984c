// How fast the zoom draws.
//
// A frame is 110 render rows of 321 samples, 35,310 samples in all, and each sample
// is a texture read through the frame's column table into display memory.
// BM_RenderFrame times one frame into the simulated adapter's memory, eight
// samples to a store, each render row's run of writes counted once for the
// processor's work and the watched offset. BM_Memset35310 writes the same number
// of bytes with memset into plain memory: the floor for putting those bytes
// anywhere, so the ratio of the two, printed after the run, says how far the
// sample loop is from that floor. BM_WholeRun24628Frames runs the whole program,
// intro, preview and one full cycle of the view (24,628 frames), unthrottled.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "machine/pc.h"
#include "tools/record/zoom_session.h"

namespace {

constexpr int64_t kBytesPerFrame = 110 * 321;
constexpr uint32_t kFullCycleFrames = 24628;

void BM_RenderFrame(benchmark::State& state) {
  pc::powerOn();
  for (uint16_t i = 0; i < kTextureBufferSize; ++i)
    TextureBuffer[i] = static_cast<uint8_t>(i * 7 + (i >> 7));
  initViewSteps();
  startZoom();
  for (auto _ : state) {
    renderFrame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytesPerFrame);
}
BENCHMARK(BM_RenderFrame);

void BM_Memset35310(benchmark::State& state) {
  static uint8_t memory[65536];
  uint8_t value = 0;
  for (auto _ : state) {
    uint8_t* bytes = memory;
    benchmark::DoNotOptimize(bytes);
    std::memset(bytes, value++, kBytesPerFrame);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytesPerFrame);
}
BENCHMARK(BM_Memset35310);

void BM_WholeRun24628Frames(benchmark::State& state) {
  int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    record::ZoomSession session;
    session.frames = {kFullCycleFrames};
    // The program's intro and closing line go nowhere, not into the report.
    session.standardOutput = nowhere;
    int status = session.run({VISTADOR_SAMPLE_BASE});
    if (status != 0 || !session.zoomStarted || session.framesDrawn != kFullCycleFrames) {
      std::string error = "run of " VISTADOR_SAMPLE_BASE ": status " + std::to_string(status) +
                          ", " + std::to_string(session.framesDrawn) + " frames drawn";
      state.SkipWithError(error.c_str());
      break;
    }
    frames += session.framesDrawn;
  }
  ::close(nowhere);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRun24628Frames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The console report, keeping the real time per iteration of each benchmark, in
// seconds: the mean when there are repetitions, else the one run.
class TimingReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.run_type == Run::RT_Aggregate && !mean) continue;
      Timing& timing = timings_[run.run_name.function_name];
      if (timing.fromMean && !mean) continue;
      timing.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      timing.fromMean = mean;
      timing.measured = true;
    }
    benchmark::ConsoleReporter::ReportRuns(reports);
  }

  // The real time per iteration of a benchmark, or a negative value if it did not run.
  double secondsPerIteration(const std::string& name) const {
    auto found = timings_.find(name);
    return found == timings_.end() || !found->second.measured ? -1.0 : found->second.seconds;
  }

 private:
  struct Timing {
    double seconds = 0.0;
    bool fromMean = false;
    bool measured = false;
  };
  std::map<std::string, Timing> timings_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TimingReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                  : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  double fill = reporter.secondsPerIteration("BM_Memset35310");
  double render = reporter.secondsPerIteration("BM_RenderFrame");
  if (render > 0.0 && fill > 0.0) {
    char line[100];
    std::snprintf(line, sizeof line, "renderFrame / memset time ratio: %.2f", render / fill);
    std::cout << line << std::endl;
  }
  benchmark::Shutdown();
  return 0;
}
