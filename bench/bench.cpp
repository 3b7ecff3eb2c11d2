// bench.cpp - raise-and-catch through libormix_support against C++
// throw/catch, side by side in one run.
//
// For each chain shape (plain, cleanup, other) and depth (1, 8, 64 frames)
// these benchmarks run one after another:
//   c++           the C++ baseline (cxx_frames.cpp)
//   ours          the compiled frames (ormix_frames.ll) through the shipped
//                 library, trace to /dev/null
//   fprintf       the same frames through the library built with the
//                 fprintf trace writer it had before (the baseline)
//   muted         the same frames through the library built with a writer
//                 that writes nothing
//   unhardened    the same frames through the shipped library built without
//                 the hardening flags (stack protector, fortified calls,
//                 endbr64 marks, full RELRO)
//   ours-pipe,    ours and fprintf with the trace written into a pipe that
//   fprintf-pipe  a second thread drains
// Each iteration is one raise caught `depth` frames up.  Counters per raise:
// mallocs and malloc_bytes (every allocation in the process during the
// raise and catch).  Before the measured runs, one raise of each library
// build writes its trace into a SOCK_SEQPACKET socket, which keeps the
// boundaries of writes: that counts the lines and the writes per raise.
//
// The frames are linked once against each build of the library, into
// modules loaded here with dlopen(RTLD_LOCAL): the copies export the same
// names, and each module binds to its own.
//
// The library writes its trace to stderr unconditionally, so main points
// fd 2 at /dev/null before any benchmark runs; the framework's own messages
// (std::cerr, std::clog) go to the original stderr.  The run prints only
// the summary tables (ratios, writes and allocations); the framework's own
// lines go to the file named by --benchmark_out, if any.
//
// --ormix_callgrind runs each kind a fixed number of times between callgrind
// client requests instead (see scripts/bench --callgrind).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// The builds of the library, each with the frames linked against it (a
// module of its own).  The first is the shipped one.
struct BuildInfo {
  const char *name;
  const char *module;
};

constexpr BuildInfo kBuilds[] = {
    {"ours", ORMIX_BENCH_FRAMES_TRACED},
    {"fprintf", ORMIX_BENCH_FRAMES_FPRINTF},
    {"muted", ORMIX_BENCH_FRAMES_MUTED},
    {"unhardened", ORMIX_BENCH_FRAMES_UNHARDENED},
};
constexpr int kBuildCount = sizeof kBuilds / sizeof kBuilds[0];

struct Shape {
  const char *name;
  const char *symbol; // of the compiled catcher
  bench_catcher cxx;
  bench_catcher ours[kBuildCount]; // by build, once loaded
};

Shape shapes[] = {
    {"plain", "ormix_bench_catch_plain", cxx_frames::catch_plain, {}},
    {"cleanup", "ormix_bench_catch_cleanup", cxx_frames::catch_cleanup, {}},
    {"other", "ormix_bench_catch_other", cxx_frames::catch_other, {}},
};

// What one benchmark runs: C++, or one build with the trace to /dev/null
// or into a pipe.
struct KindInfo {
  std::string name;
  int build; // -1 for c++
  bool pipe;
};

// c++, every build, then ours and fprintf through a pipe.
const std::vector<KindInfo> &kinds() {
  static const std::vector<KindInfo> all = [] {
    std::vector<KindInfo> k = {{"c++", -1, false}};
    for (int b = 0; b < kBuildCount; ++b)
      k.push_back({kBuilds[b].name, b, false});
    k.push_back({"ours-pipe", 0, true});
    k.push_back({"fprintf-pipe", 1, true});
    return k;
  }();
  return all;
}

bench_catcher catcherFor(const Shape &shape, const KindInfo &kind) {
  return kind.build < 0 ? shape.cxx : shape.ours[kind.build];
}

// Loads the frames modules and looks the catchers up in each.
bool loadModules() {
  for (int b = 0; b < kBuildCount; ++b) {
    void *module = dlopen(kBuilds[b].module, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::cerr << "ormix_bench: " << dlerror() << "\n";
      return false;
    }
    for (Shape &shape : shapes) {
      shape.ours[b] = reinterpret_cast<bench_catcher>(dlsym(module, shape.symbol));
      if (shape.ours[b] == nullptr) {
        std::cerr << "ormix_bench: " << kBuilds[b].module << " has no " << shape.symbol << "\n";
        return false;
      }
    }
  }
  return true;
}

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

void raiseAndCatch(benchmark::State &state, bench_catcher catcher, bool throughPipe) {
  const int32_t depth = static_cast<int32_t>(state.range(0));
  std::unique_ptr<StderrPipe> pipe;
  if (throughPipe)
    pipe = std::make_unique<StderrPipe>();

  uint64_t mallocs = 0, mallocBytes = 0;
  int64_t token = 0;
  bool delivered = true;
  for (auto _ : state) {
    const uint64_t a = hooks::allocations(), b = hooks::allocated_bytes();
    ++token;
    if (catcher(depth, token) != token)
      delivered = false;
    mallocs += hooks::allocations() - a;
    mallocBytes += hooks::allocated_bytes() - b;
  }

  pipe.reset();
  if (!delivered)
    state.SkipWithError("the catcher did not receive the raised token");
  using benchmark::Counter;
  state.counters["mallocs"] = Counter(static_cast<double>(mallocs), Counter::kAvgIterations);
  state.counters["malloc_bytes"] =
      Counter(static_cast<double>(mallocBytes), Counter::kAvgIterations);
}

// What one raise wrote on fd 2: the writes, the lines in them, and whether
// every write held exactly one whole line.
struct WriteCount {
  long writes = 0;
  long lines = 0;
  bool oneLineEach = true;
};

WriteCount countWrites(bench_catcher catcher, int depth) {
  WriteCount count;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("ormix_bench: socketpair");
    std::exit(1);
  }
  std::thread reader([&count, fd = ends[1]] {
    static char packet[1 << 20];
    for (;;) {
      const ssize_t n = ::recv(fd, packet, sizeof packet, MSG_TRUNC);
      if (n <= 0)
        return; // the last write end is closed
      const size_t kept = std::min(static_cast<size_t>(n), sizeof packet);
      const long lines = std::count(packet, packet + kept, '\n');
      ++count.writes;
      count.lines += lines;
      count.oneLineEach = count.oneLineEach && lines == 1 && packet[kept - 1] == '\n';
    }
  });
  ::dup2(ends[0], 2);
  ::close(ends[0]);
  catcher(depth, 1);
  ::dup2(devNullFd, 2);
  reader.join();
  ::close(ends[1]);
  return count;
}

// By shape, depth and build.
std::map<std::string, WriteCount> writeCounts;

std::string countKey(const Shape &shape, int depth, int build) {
  return std::string(shape.name) + "/" + std::to_string(depth) + "/" + kBuilds[build].name;
}

void countAllWrites() {
  for (const Shape &shape : shapes)
    for (int depth : kDepths)
      for (int b = 0; b < kBuildCount; ++b)
        writeCounts[countKey(shape, depth, b)] = countWrites(shape.ours[b], depth);
}

std::string benchName(const Shape &shape, const KindInfo &kind) {
  return std::string(shape.name) + "/" + kind.name;
}

int registerAll() {
  int count = 0;
  // Interleaved by depth, so the kinds compared in one row run next to
  // each other.
  for (const Shape &shape : shapes)
    for (int depth : kDepths)
      for (const KindInfo &kind : kinds()) {
        benchmark::RegisterBenchmark(benchName(shape, kind).c_str(), raiseAndCatch,
                                     catcherFor(shape, kind), kind.pipe)
            ->ArgName("depth")
            ->Arg(depth)
            ->Unit(benchmark::kNanosecond);
        ++count;
      }
  return count;
}

// Prints nothing but a dot per benchmark (on the original stderr) and keeps
// the figures for the summary: the median of the repetitions when there
// are several, else the one run.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
  CollectingReporter(int total, bool showProgress) : total_(total), showProgress_(showProgress) {}

  bool ReportContext(const Context &) override { return true; }

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred) {
        std::cerr << "\normix_bench: " << run.benchmark_name() << ": " << run.error_message
                  << "\n";
        failed_ = true;
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median)
        continue;
      const std::string key = run.run_name.function_name + "/" + run.run_name.args;
      Figure &f = figures_[key];
      if (f.valid && (f.fromMedian || !median))
        continue; // a median wins over single runs; otherwise the first run
      if (!f.valid)
        progress(key);
      auto counter = [&](const char *name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      f.valid = true;
      f.fromMedian = median;
      repetitions_ = static_cast<int>(run.repetitions);
      f.realNs = run.GetAdjustedRealTime();
      f.cpuNs = run.GetAdjustedCPUTime();
      f.mallocs = counter("mallocs");
    }
  }

  bool failed() const { return failed_; }

  void printSummary() const {
    std::FILE *out = stdout;
    std::fprintf(out,
                 "Raise-and-catch: wall-clock time per raise, median of %d repetitions "
                 "(lower is better)\n\n",
                 repetitions_);
    std::string top = cell("", 8, true) + cell("", 5) + " |";
    std::string bottom = cell("shape", 8, true) + cell("depth", 5) + " |";
    for (const KindInfo &kind : kinds())
      if (!kind.pipe) {
        top += cell(kind.name, 10);
        bottom += cell("ns", 10);
      }
    top += " |";
    bottom += " |";
    for (const RatioColumn &r : kRatios) {
      top += cell(r.top, 9);
      bottom += cell(r.bottom, 9);
    }
    std::fprintf(out, "%s\n%s\n", top.c_str(), bottom.c_str());
    rule(out, bottom.size());
    for (const Shape &shape : shapes)
      for (int depth : kDepths) {
        if (!complete(shape, depth))
          continue;
        std::string line = cell(shape.name, 8, true) + cell(std::to_string(depth), 5) + " |";
        for (const KindInfo &kind : kinds())
          if (!kind.pipe)
            line += cell(number(figure(shape, depth, kind.name).realNs), 10);
        line += " |";
        for (const RatioColumn &r : kRatios) {
          const Figure &a = figure(shape, depth, r.over), &b = figure(shape, depth, r.under);
          line += cell(r.cpu ? ratio(a.cpuNs, b.cpuNs) : ratio(a.realNs, b.realNs), 9);
        }
        std::fprintf(out, "%s\n", line.c_str());
      }
    std::fprintf(out,
                 "\nours: the shipped library, trace to /dev/null; fprintf: the same library "
                 "with the\nfprintf writer it had (the baseline); muted: with a writer that "
                 "writes nothing;\nunhardened (unhard.): the shipped library built without "
                 "the hardening flags;\npipe: ours and fprintf with the trace written into a pipe; "
                 "cpu: the same ratio in the\nthread's CPU time (user and system), which a busy "
                 "machine disturbs less.\n\n");

    std::fprintf(out, "Trace lines, writes and allocations per raise\n\n");
    top = cell("", 8, true) + cell("", 5) + " |" + cell("lines", 9);
    bottom = cell("shape", 8, true) + cell("depth", 5) + " |" + cell("", 9);
    for (const BuildInfo &build : kBuilds) {
      top += cell("writes", 10);
      bottom += cell(build.name, 10);
    }
    top += " |";
    bottom += " |";
    for (const KindInfo &kind : kinds())
      if (!kind.pipe) {
        top += cell("mallocs", 10);
        bottom += cell(kind.name, 10);
      }
    std::fprintf(out, "%s\n%s\n", top.c_str(), bottom.c_str());
    rule(out, bottom.size());
    bool oneLineEach = true;
    for (const Shape &shape : shapes)
      for (int depth : kDepths) {
        if (!complete(shape, depth))
          continue;
        const WriteCount &ours = writeCounts.at(countKey(shape, depth, 0));
        const WriteCount &fp = writeCounts.at(countKey(shape, depth, 1));
        oneLineEach = oneLineEach && ours.oneLineEach && ours.lines == fp.lines;
        std::string line = cell(shape.name, 8, true) + cell(std::to_string(depth), 5) + " |" +
                           cell(std::to_string(ours.lines), 9);
        for (int b = 0; b < kBuildCount; ++b)
          line += cell(std::to_string(writeCounts.at(countKey(shape, depth, b)).writes), 10);
        line += " |";
        for (const KindInfo &kind : kinds())
          if (!kind.pipe)
            line += cell(number(figure(shape, depth, kind.name).mallocs, 2), 10);
        std::fprintf(out, "%s\n", line.c_str());
      }
    std::fprintf(out, "\n%s\n",
                 oneLineEach ? "ours: every write held exactly one whole line, and the lines "
                               "are the fprintf writer's."
                             : "ours: NOT one whole line per write, or other lines than the "
                               "fprintf writer's!");
  }

private:
  struct Figure {
    bool valid = false;
    bool fromMedian = false;
    double realNs = 0;
    double cpuNs = 0;
    double mallocs = 0;
  };

  // The ratio columns of the wall-clock table: one kind's time over
  // another's, in wall-clock or CPU time.
  struct RatioColumn {
    const char *top, *bottom; // the heading's two lines
    const char *over, *under;
    bool cpu;
  };
  static constexpr RatioColumn kRatios[] = {
      {"ours", "/c++", "ours", "c++", false},
      {"ours", "/fprintf", "ours", "fprintf", false},
      {"fprintf", "/c++", "fprintf", "c++", false},
      {"muted", "/c++", "muted", "c++", false},
      {"ours", "/unhard.", "ours", "unhardened", false},
      {"unhard.", "/c++", "unhardened", "c++", false},
      {"unhard.", "/fprintf", "unhardened", "fprintf", false},
      {"pipe ours", "/fprintf", "ours-pipe", "fprintf-pipe", false},
      {"cpu ours", "/fprintf", "ours", "fprintf", true},
  };

  static void rule(std::FILE *out, size_t width) {
    std::fprintf(out, "%s\n", std::string(width, '-').c_str());
  }

  // `text` in a column of `width`: right-aligned, after a space that keeps
  // it apart from the column before (or left-aligned, without the space).
  static std::string cell(const std::string &text, size_t width, bool left = false) {
    const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
    return left ? text + pad : " " + pad + text;
  }

  static std::string number(double v, int decimals = 0) {
    char s[32];
    std::snprintf(s, sizeof s, "%.*f", decimals, v);
    return s;
  }

  // "1.23", or "-" when there is nothing to divide by.
  static std::string ratio(double a, double b) {
    if (!(b > 0) || !std::isfinite(a / b))
      return "-";
    return number(a / b, 2);
  }

  // "[n/total] name" on the original stderr, when that is a terminal.
  void progress(const std::string &name) {
    ++done_;
    if (!showProgress_)
      return;
    std::cerr << "\r\033[K[" << done_ << "/" << total_ << "] " << name
              << (done_ == total_ ? "\r\033[K" : "") << std::flush;
  }

  const Figure *find(const Shape &shape, int depth, const std::string &kind) const {
    auto it = figures_.find(std::string(shape.name) + "/" + kind + "/depth:" + std::to_string(depth));
    return it == figures_.end() || !it->second.valid ? nullptr : &it->second;
  }

  const Figure &figure(const Shape &shape, int depth, const std::string &kind) const {
    return *find(shape, depth, kind);
  }

  // Whether every kind of a row has its figure (none filtered out or failed).
  bool complete(const Shape &shape, int depth) const {
    for (const KindInfo &kind : kinds())
      if (find(shape, depth, kind.name) == nullptr)
        return false;
    return true;
  }

  std::map<std::string, Figure> figures_;
  int total_;
  bool showProgress_;
  int done_ = 0;
  int repetitions_ = 1;
  bool failed_ = false;
};

// One raise of each kind, checked, before anything is measured.
bool checkCatchers() {
  bool ok = true;
  for (const Shape &shape : shapes)
    for (int depth : kDepths)
      for (const KindInfo &kind : kinds()) {
        if (kind.pipe)
          continue;
        const int64_t got = catcherFor(shape, kind)(depth, 4242);
        if (got != 4242) {
          std::cerr << "ormix_bench: " << shape.name << " at depth " << depth << " ("
                    << kind.name << ") returned " << got << " instead of 4242\n";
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
  for (const Shape &shape : shapes)
    for (int depth : kDepths)
      for (const KindInfo &kind : kinds()) {
        if (kind.pipe)
          continue; // instruction counts do not see the writes
        bench_catcher catcher = catcherFor(shape, kind);
        const std::string label = std::string("shape=") + shape.name +
                                  " depth=" + std::to_string(depth) + " kind=" + kind.name +
                                  " raises=" + std::to_string(kRaises);
        catcher(depth, 1); // warm: lazy binding, first-use paths
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < kRaises; ++i)
          catcher(depth, i + 1);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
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
  if (!loadModules())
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

  countAllWrites();
  const int total = registerAll();
  CollectingReporter reporter(total, isatty(savedStderr) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
