// Benchmarks of what the tool exists for, each measured against a limit taken in the same run:
// one editing-loop pass against clearing and copying the screen once, reading and writing a
// large bundle against plain buffered I/O of the same bytes, and the peak resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "routines.h"

namespace {

constexpr std::size_t screen_bytes = 1280 * 900 * 4;
constexpr int large_side = 1000;

// Keeps the saved word running and clearly visible in every measured pass: it starts again
// (as after another save) once it has faded to a quarter.
void keep_pixel_word_running(Editor& ed) {
  if (ed.banner_saved_timer <= 0 || ed.anim_alpha < 64) ed.banner_saved_timer = 1;
}

void BM_EditingPass(benchmark::State& state) {
  Editor ed;
  set_up_editor(ed);
  for (auto _ : state) {
    keep_pixel_word_running(ed);
    run_pass(ed);
  }
}
BENCHMARK(BM_EditingPass);

void BM_ClearAndCopyScreen(benchmark::State& state) {
  std::vector<unsigned char> screen(screen_bytes), frame(screen_bytes);
  for (auto _ : state) {
    std::memset(screen.data(), 0, screen_bytes);
    std::memcpy(frame.data(), screen.data(), screen_bytes);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearAndCopyScreen);

void ensure_large_bundle() {
  enter_bench_folder();
  if (!std::filesystem::exists("tiles/large.zelk")) write_large_bundle("large", large_side, large_side);
}

// The F3 reading and the F2 writing of a bundle of 1000 x 1000 names with its offset file.
void BM_LargeBundleReadWrite(benchmark::State& state) {
  ensure_large_bundle();
  Editor ed;
  set_up_editor(ed);
  for (auto _ : state) {
    ed.bundle_name = "large";
    read_bundle_header(ed);
    read_tile_grid(ed);
    load_offsets(ed);
    ed.bundle_name = "large_copy";
    write_bundle(ed);
    save_offsets(ed);
  }
}
BENCHMARK(BM_LargeBundleReadWrite)->Unit(benchmark::kMillisecond);

// Copies a file with the C library's buffered I/O; flushed, the copy is brought to disk once
// at its end, as a save brings each file it writes.
void copy_with_stdio(const char* from, const char* to, bool flushed) {
  static std::vector<char> buffer(1 << 16);
  FILE* in = std::fopen(from, "rb");
  FILE* out = std::fopen(to, "wb");
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
    std::fwrite(buffer.data(), 1, n, out);
  if (flushed && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) std::abort();
  std::fclose(in);
  std::fclose(out);
}

void BM_PlainBufferedIo(benchmark::State& state) {
  ensure_large_bundle();
  const bool flushed = state.range(0) != 0;
  for (auto _ : state) {
    copy_with_stdio("tiles/large.zelk", "tiles/plain_copy.zelk", flushed);
    copy_with_stdio("tiles/large.ofst", "tiles/plain_copy.ofst", flushed);
  }
}
BENCHMARK(BM_PlainBufferedIo)->ArgName("flushed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Collects each benchmark's time per iteration while printing as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// The memory scenarios, each run in a fresh process of this program so that its peak
// resident memory is its own: "passes N" runs N passes with a one-cell grid, "grid N" reads
// a bundle of N x N cells with its offset file.
void run_memory_scenario(const std::string& scenario, int n) {
  Editor ed;
  set_up_editor(ed).keep_last_frame = false;
  if (scenario == "passes") {
    for (int pass = 0; pass < n; ++pass) run_pass(ed);
  } else {
    ed.bundle_name = "grid" + std::to_string(n);
    read_bundle_header(ed);
    read_tile_grid(ed);
    load_offsets(ed);
  }
}

// The high-water mark of this process's resident memory (it starts anew with each program).
long own_peak_kib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  if (status != nullptr) std::fclose(status);
  return kib;
}

long peak_kib_of(const std::string& scenario, int n) {
  const std::string program = std::filesystem::read_symlink("/proc/self/exe");
  const std::string command = program + " --memory " + scenario + " " + std::to_string(n);
  FILE* child = popen(command.c_str(), "r");
  long kib = -1;
  if (child == nullptr || std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (child != nullptr) pclose(child);
  return kib;
}

void print_memory_figures() {
  enter_bench_folder();
  std::printf(
      "peak resident memory: %ld KiB after 1000 passes, %ld KiB after 100000 passes "
      "(tile reloaded every 100th pass)\n",
      peak_kib_of("passes", 1000), peak_kib_of("passes", 100000));
  for (int side : {250, 500, 1000}) {
    write_large_bundle("grid" + std::to_string(side), side, side);
    std::printf("peak resident memory with a %d x %d grid: %ld KiB\n", side, side,
                peak_kib_of("grid", side));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--memory") {
    stay_in_bench_folder();
    run_memory_scenario(argv[2], std::stoi(argv[3]));
    std::printf("%ld\n", own_peak_kib());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.seconds;
  if (t.count("BM_EditingPass") && t.count("BM_ClearAndCopyScreen"))
    std::printf("editing pass / (clear + copy of the screen): %.2f (target at most 1.2)\n",
                t["BM_EditingPass"] / t["BM_ClearAndCopyScreen"]);
  if (t.count("BM_LargeBundleReadWrite") && t.count("BM_PlainBufferedIo/flushed:1")) {
    std::printf(
        "large bundle read + write / plain buffered I/O flushed to disk once a file: %.2f "
        "(target at most 2)\n",
        t["BM_LargeBundleReadWrite"] / t["BM_PlainBufferedIo/flushed:1"]);
    std::printf("large bundle read + write / plain buffered I/O without the flush: %.2f\n",
                t["BM_LargeBundleReadWrite"] / t["BM_PlainBufferedIo/flushed:0"]);
  }
  print_memory_figures();
  benchmark::Shutdown();
  return 0;
}
