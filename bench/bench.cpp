// bench.cpp - raise-and-catch through libormix_support against C++
// throw/catch, side by side in one run.
//
// For each chain shape (plain, cleanup, other) and depth (1, 8, 64 frames)
// four benchmarks run one after another:
//   c++         the C++ baseline (cxx_frames.cpp)
//   ours        the compiled frames (ormix_frames.ll), trace to /dev/null
//   ours-muted  the same, with the trace's fprintf returning at once
//   ours-pipe   the same, with the trace written into a pipe that a second
//               thread drains
// Each iteration is one raise caught `depth` frames up.  Counters per raise:
// mallocs and malloc_bytes (every allocation in the process during the
// raise and catch) and trace_lines (fprintf calls on stderr).
//
// The library writes its trace to stderr unconditionally, so main points
// fd 2 at /dev/null before any benchmark runs; the benchmark framework's
// own messages (std::cerr, std::clog) go to the original stderr.  After the
// run a table gives the ratios to C++ per shape and depth.
//
// --ormix_callgrind runs each kind a fixed number of times between callgrind
// client requests instead (see scripts/bench --callgrind).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#if ORMIX_BENCH_CALLGRIND
#include <valgrind/callgrind.h>
#endif

#include "frames.h"
#include "hooks.h"

namespace {

constexpr int kDepths[] = {1, 8, 64};

struct Shape {
  const char *name;
  bench_catcher ours;
  bench_catcher cxx;
};

constexpr Shape kShapes[] = {
    {"plain", ormix_bench_catch_plain, cxx_frames::catch_plain},
    {"cleanup", ormix_bench_catch_cleanup, cxx_frames::catch_cleanup},
    {"other", ormix_bench_catch_other, cxx_frames::catch_other},
};

enum class Kind { cxx, ours, oursMuted, oursPipe };

struct KindInfo {
  Kind kind;
  const char *name;
};

constexpr KindInfo kKinds[] = {
    {Kind::cxx, "c++"},
    {Kind::ours, "ours"},
    {Kind::oursMuted, "ours-muted"},
    {Kind::oursPipe, "ours-pipe"},
};

// fd 2 as the library sees it during the measured runs.
int devNullFd = -1;

// A streambuf on a file descriptor: the original stderr for the framework.
class FdStreamBuf : public std::streambuf {
public:
  explicit FdStreamBuf(int fd) : fd_(fd) {}

protected:
  int overflow(int c) override {
    if (c == traits_type::eof())
      return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    return writeAll(&ch, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    return writeAll(s, static_cast<size_t>(n)) ? n : 0;
  }

private:
  bool writeAll(const char *s, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd_, s, n);
      if (w <= 0)
        return false;
      s += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  int fd_;
};

// Points fd 2 at a pipe for its lifetime; a thread reads and discards.
class StderrPipe {
public:
  StderrPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      std::perror("pipe2");
      std::exit(1);
    }
    reader_ = std::thread([fd = fds[0]] {
      static char buffer[1 << 16];
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
      ::close(fd);
    });
    ::dup2(fds[1], 2);
    ::close(fds[1]);
  }
  ~StderrPipe() {
    ::dup2(devNullFd, 2); // closes the last write end: the reader sees EOF
    reader_.join();
  }

private:
  std::thread reader_;
};

void raiseAndCatch(benchmark::State &state, bench_catcher catcher, Kind kind) {
  const int32_t depth = static_cast<int32_t>(state.range(0));
  std::unique_ptr<StderrPipe> pipe;
  if (kind == Kind::oursPipe)
    pipe = std::make_unique<StderrPipe>();
  hooks::set_trace_muted(kind == Kind::oursMuted);

  uint64_t mallocs = 0, mallocBytes = 0, lines = 0;
  int64_t token = 0;
  bool delivered = true;
  for (auto _ : state) {
    const uint64_t a = hooks::allocations(), b = hooks::allocated_bytes();
    const uint64_t l = hooks::stderr_lines();
    ++token;
    if (catcher(depth, token) != token)
      delivered = false;
    mallocs += hooks::allocations() - a;
    mallocBytes += hooks::allocated_bytes() - b;
    lines += hooks::stderr_lines() - l;
  }

  hooks::set_trace_muted(false);
  pipe.reset();
  if (!delivered)
    state.SkipWithError("the catcher did not receive the raised token");
  using benchmark::Counter;
  state.counters["mallocs"] = Counter(static_cast<double>(mallocs), Counter::kAvgIterations);
  state.counters["malloc_bytes"] =
      Counter(static_cast<double>(mallocBytes), Counter::kAvgIterations);
  state.counters["trace_lines"] = Counter(static_cast<double>(lines), Counter::kAvgIterations);
}

std::string benchName(const Shape &shape, const KindInfo &kind) {
  return std::string(shape.name) + "/" + kind.name;
}

void registerAll() {
  // Interleaved by depth, so the kinds compared in one row run next to
  // each other.
  for (const Shape &shape : kShapes)
    for (int depth : kDepths)
      for (const KindInfo &kind : kKinds) {
        bench_catcher catcher = kind.kind == Kind::cxx ? shape.cxx : shape.ours;
        benchmark::RegisterBenchmark(benchName(shape, kind).c_str(), raiseAndCatch, catcher,
                                     kind.kind)
            ->ArgName("depth")
            ->Arg(depth)
            ->Unit(benchmark::kNanosecond);
      }
}

// Console output as usual, and the figures kept for the ratio table: the
// median of the repetitions when there are several, else the one run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) {
        failed_ = true;
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median)
        continue;
      Figure &f = figures_[run.run_name.function_name + "/" + run.run_name.args];
      if (f.valid && (f.fromMedian || !median))
        continue; // a median wins over single runs; otherwise the first run
      auto counter = [&](const char *name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      f.valid = true;
      f.fromMedian = median;
      f.cpuNs = run.GetAdjustedCPUTime();
      f.mallocs = counter("mallocs");
      f.lines = counter("trace_lines");
    }
  }

  bool failed() const { return failed_; }

  void printRatioTable() const {
    std::FILE *out = stdout;
    std::fprintf(out,
                 "\nRaise-and-catch, CPU time per raise (median of the repetitions), "
                 "ratio to C++ (lower is better)\n");
    std::fprintf(out, "%-8s %5s %10s %10s %9s %11s %10s %11s %8s %8s\n", "shape", "depth",
                 "c++ ns", "ours ns", "ours/c++", "muted/c++", "pipe/c++", "trace lines",
                 "mallocs", "mallocs");
    std::fprintf(out, "%-8s %5s %10s %10s %9s %11s %10s %11s %8s %8s\n", "", "", "", "", "", "",
                 "", "ours", "ours", "c++");
    for (const Shape &shape : kShapes)
      for (int depth : kDepths) {
        const Figure *fig[4];
        bool complete = true;
        for (int k = 0; k < 4; ++k) {
          fig[k] = find(shape, kKinds[k], depth);
          complete = complete && fig[k] != nullptr;
        }
        if (!complete)
          continue; // filtered out or failed
        const double cxx = fig[0]->cpuNs;
        std::fprintf(out, "%-8s %5d %10.0f %10.0f %9.2f %11.2f %10.2f %11.0f %8.2f %8.2f\n",
                     shape.name, depth, cxx, fig[1]->cpuNs, fig[1]->cpuNs / cxx,
                     fig[2]->cpuNs / cxx, fig[3]->cpuNs / cxx, fig[1]->lines, fig[1]->mallocs,
                     fig[0]->mallocs);
      }
    std::fprintf(out,
                 "ours: trace to /dev/null; muted: the trace's fprintf returns at once; "
                 "pipe: trace into a pipe drained by another thread.\n");
  }

private:
  struct Figure {
    bool valid = false;
    bool fromMedian = false;
    double cpuNs = 0;
    double mallocs = 0;
    double lines = 0;
  };

  const Figure *find(const Shape &shape, const KindInfo &kind, int depth) const {
    auto it = figures_.find(benchName(shape, kind) + "/depth:" + std::to_string(depth));
    return it == figures_.end() || !it->second.valid ? nullptr : &it->second;
  }

  std::map<std::string, Figure> figures_;
  bool failed_ = false;
};

// One raise of each kind, checked, before anything is measured.
bool checkCatchers() {
  bool ok = true;
  for (const Shape &shape : kShapes)
    for (int depth : kDepths)
      for (bench_catcher catcher : {shape.ours, shape.cxx}) {
        const int64_t got = catcher(depth, 4242);
        if (got != 4242) {
          std::cerr << "ormix_bench: " << shape.name << " at depth " << depth
                    << (catcher == shape.ours ? " (ours)" : " (c++)") << " returned " << got
                    << " instead of 4242\n";
          ok = false;
        }
      }
  return ok;
}

// Each kind `kRaises` times between two callgrind requests; the dump's
// description names the kind, and its summary counts just those raises.
int runUnderCallgrind() {
#if ORMIX_BENCH_CALLGRIND
  constexpr int kRaises = 16;
  if (!RUNNING_ON_VALGRIND) {
    std::cerr << "ormix_bench: --ormix_callgrind runs under valgrind --tool=callgrind\n";
    return 2;
  }
  for (const Shape &shape : kShapes)
    for (int depth : kDepths)
      for (const KindInfo &kind : kKinds) {
        if (kind.kind == Kind::oursPipe)
          continue; // instruction counts do not see the writes
        bench_catcher catcher = kind.kind == Kind::cxx ? shape.cxx : shape.ours;
        hooks::set_trace_muted(kind.kind == Kind::oursMuted);
        const std::string label = std::string("shape=") + shape.name +
                                  " depth=" + std::to_string(depth) + " kind=" + kind.name +
                                  " raises=" + std::to_string(kRaises);
        catcher(depth, 1); // warm: lazy binding, first-use paths
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < kRaises; ++i)
          catcher(depth, i + 1);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        hooks::set_trace_muted(false);
      }
  return 0;
#else
  std::cerr << "ormix_bench: built without <valgrind/callgrind.h>\n";
  return 2;
#endif
}

} // namespace

int main(int argc, char **argv) {
  bool callgrind = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ormix_callgrind") == 0)
      callgrind = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;

  // The trace goes to /dev/null from here on; the framework's messages
  // keep the original stderr.
  const int savedStderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  devNullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedStderr < 0 || devNullFd < 0 || ::dup2(devNullFd, 2) < 0) {
    std::perror("ormix_bench: redirecting stderr");
    return 1;
  }
  static FdStreamBuf realStderr(savedStderr);
  std::cerr.rdbuf(&realStderr);
  std::clog.rdbuf(&realStderr);

  if (!checkCatchers())
    return 1;
  if (callgrind)
    return runUnderCallgrind();

  std::printf("ormix_bench: stderr (the library's trace) goes to /dev/null for the measured "
              "runs, except in the ours-pipe rows.\n");
  std::fflush(stdout);
  registerAll();
  CollectingReporter reporter(isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                                        : benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout.flush();
  reporter.printRatioTable();
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
