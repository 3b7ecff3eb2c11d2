// The trace writer: the bytes of every line against libc's printf of the
// same format, one write per line at any length, and the order of the lines
// among a program's own output on stderr.
#include "exception_table.h"
#include "trace.h"
#include "trace_printf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// The writer's kernel in this binary (it is built with
// ORMIX_TRACE_TEST_KERNEL, which points its write, writev and poll here): on
// fd 2 a call can fail with EINTR, as when a signal arrives, or with EAGAIN,
// as a full non-blocking pipe refuses, take only a few bytes, or take none
// and say nothing; a poll can fail with EINTR, and the descriptor it waits
// on is kept; every call on fd 2 is counted.  The rest goes to the real
// system calls.
namespace kernel {
int interruptions = 0;     // calls left to fail with EINTR
int refusals = 0;          // calls left to fail with EAGAIN
int takingNothing = 0;     // calls left to return 0
int pollInterruptions = 0; // polls left to fail with EINTR
size_t takeAtMost = 0;     // bytes a call, 0 for all
int writes = 0, writevs = 0, polls = 0;
int polledFd = -1; // the descriptor of the last poll

void reset() {
  interruptions = refusals = takingNothing = pollInterruptions = writes = writevs = polls = 0;
  takeAtMost = 0;
  polledFd = -1;
}

ssize_t write(int fd, const struct iovec *iov, int count) {
  if (fd == 2 && interruptions > 0) {
    --interruptions;
    errno = EINTR;
    return -1;
  }
  if (fd == 2 && refusals > 0) {
    --refusals;
    errno = EAGAIN;
    return -1;
  }
  if (fd == 2 && takingNothing > 0) {
    --takingNothing;
    return 0;
  }
  std::vector<struct iovec> head(iov, iov + count);
  if (fd == 2 && takeAtMost != 0) {
    // The first takeAtMost bytes of the pieces.
    head.clear();
    size_t left = takeAtMost;
    for (int i = 0; i < count && left > 0; ++i) {
      head.push_back({iov[i].iov_base, std::min(iov[i].iov_len, left)});
      left -= head.back().iov_len;
    }
  }
  return head.size() == 1 ? ::write(fd, head[0].iov_base, head[0].iov_len)
                          : ::writev(fd, head.data(), static_cast<int>(head.size()));
}
} // namespace kernel

extern "C" ssize_t ormix_test_write(int fd, const void *data, size_t size) {
  kernel::writes += fd == 2;
  const struct iovec piece = {const_cast<void *>(data), size};
  return kernel::write(fd, &piece, 1);
}

extern "C" ssize_t ormix_test_writev(int fd, const struct iovec *iov, int count) {
  kernel::writevs += fd == 2;
  return kernel::write(fd, iov, count);
}

extern "C" int ormix_test_poll(struct pollfd *fds, nfds_t count, int timeout) {
  ++kernel::polls;
  kernel::polledFd = count > 0 ? fds[0].fd : -1;
  if (kernel::pollInterruptions > 0) {
    --kernel::pollInterruptions;
    errno = EINTR;
    return -1;
  }
  return ::poll(fds, count, timeout);
}

namespace {

using namespace ormix;

// The line as snprintf formats it from the line's printf format.
std::string viaPrintf(line l, const uint64_t *args) {
  std::string out;
  callWithPrintfArgs(
      l,
      [&out](const char *format, auto... values) {
        const int n = std::snprintf(nullptr, 0, format, values...);
        out.assign(static_cast<size_t>(n), '\0');
        return std::snprintf(out.data(), out.size() + 1, format, values...);
      },
      args);
  return out;
}

// fd 2 on a memory file while it lives.
struct StderrToMemory {
  int saved = ::dup(2);
  int file = ::memfd_create("stderr", 0);

  StderrToMemory() {
    std::fflush(stderr);
    ::dup2(file, 2);
  }
  ~StderrToMemory() {
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
  }
  // What was written since the last call.
  std::string take() {
    const off_t n = ::lseek(file, 0, SEEK_CUR);
    std::string s(static_cast<size_t>(n), '\0');
    if (n > 0 && ::pread(file, s.data(), s.size(), 0) != n)
      ADD_FAILURE() << "reading the captured stderr";
    if (::ftruncate(file, 0) != 0 || ::lseek(file, 0, SEEK_SET) != 0)
      ADD_FAILURE() << "clearing the captured stderr";
    return s;
  }
};

std::string describe(line l, const uint64_t *args) {
  std::string d = std::string(lineFormat(l).routine) + " \"" + lineFormat(l).text + "\"";
  for (size_t i = 0; i < argCount(l); ++i)
    d += (i ? ", " : " with ") + std::to_string(args[i]);
  return d;
}

// --- Values worth trying for each conversion -----------------------------------

std::string repeated(size_t n) {
  std::string s(n, 'x');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>('a' + i % 26);
  return s;
}

struct Values {
  std::vector<std::string> texts;   // storage of the strings
  std::vector<uint64_t> of[6];      // by conversion

  Values() {
    // Around the writer's short-string and buffer sizes, and the 8 KiB at
    // which stdio's unbuffered streams cut a line.
    texts = {"", "%", "%s%d%p%%n%08lx", "(null)", "a", "TypeA", " search", "\xff\xfe\x80 high bytes",
             "tab\tand\nnewline"};
    for (size_t n : {15, 16, 17, 31, 32, 33, 100, 400, 470, 480, 500, 511, 512, 513, 1000, 8191,
                     8192, 8193, 70000})
      texts.push_back(repeated(n));
    auto &strings = of[static_cast<int>(conversion::string)];
    strings.push_back(0); // null
    for (const std::string &t : texts)
      strings.push_back(reinterpret_cast<uintptr_t>(t.c_str()));

    of[static_cast<int>(conversion::pointer)] = {
        0, 1, 0xF, 0x10, 0xFF, 0x100, 0xDEADBEEF, 0x7FFD12345678, 0x123456789ABCDEF0,
        0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFFF};
    for (int32_t v : {0, -1, 1, 9, 10, -10, 99, 100, 1000000000, -1000000000, INT32_MAX, INT32_MIN})
      of[static_cast<int>(conversion::int32)].push_back(argBits(v));
    of[static_cast<int>(conversion::uint32)] = {0, 1, 9, 10, 0x80000000, UINT32_MAX};
    for (long long v : std::initializer_list<long long>{0, -1, 1, 9, 10, -10, 999999999999999999,
                        1000000000000000000, INT64_MAX, INT64_MIN, INT64_MIN + 1})
      of[static_cast<int>(conversion::int64)].push_back(argBits(v));
    of[static_cast<int>(conversion::hex08)] = {
        0, 1, 0xF, 0x1234567, 0x12345678, 0xFFFFFFFF, 0x100000000, 0x4F524D584F524D58,
        0x8000000000000000, 0xFFFFFFFFFFFFFFFF};
  }

  const std::vector<uint64_t> &forConversion(conversion c) const {
    return of[static_cast<int>(c)];
  }
};

const Values &values() {
  static const Values v;
  return v;
}

// --- Byte for byte -----------------------------------------------------------------

// Every line, each edge value in each position of the line's conversions.
TEST(TraceBytes, EveryLineMatchesPrintfOnEdgeValues) {
  StderrToMemory err;
  for (size_t i = 0; i < kLineCount; ++i) {
    const line l = static_cast<line>(i);
    size_t rounds = 1;
    for (size_t a = 0; a < argCount(l); ++a)
      rounds = std::max(rounds, values().forConversion(conversionAt(l, a).kind).size());
    for (size_t round = 0; round < rounds; ++round) {
      uint64_t args[kMaxArgs] = {};
      for (size_t a = 0; a < argCount(l); ++a) {
        const auto &pool = values().forConversion(conversionAt(l, a).kind);
        args[a] = pool[(round + a) % pool.size()];
      }
      writeLine(l, args);
      const std::string expected = viaPrintf(l, args);
      const std::string written = err.take();
      if (written != expected) {
        ADD_FAILURE() << describe(l, args) << "\n  written:  " << written.substr(0, 300)
                      << "\n  expected: " << expected.substr(0, 300);
        return;
      }
    }
  }
}

// Random lines with random values: edge values mixed with arbitrary bits and
// strings of arbitrary bytes and lengths.
TEST(TraceBytes, RandomLinesMatchPrintf) {
  StderrToMemory err;
  std::mt19937_64 random(20240611);
  std::vector<std::string> texts(64);
  for (std::string &t : texts) {
    const size_t n = random() % 4 == 0 ? random() % 2000 : random() % 24;
    t.resize(n);
    for (char &c : t)
      c = static_cast<char>(1 + random() % 255);
  }
  for (int round = 0; round < 5000; ++round) {
    const line l = static_cast<line>(random() % kLineCount);
    uint64_t args[kMaxArgs] = {};
    for (size_t a = 0; a < argCount(l); ++a) {
      const conversion c = conversionAt(l, a).kind;
      const auto &pool = values().forConversion(c);
      if (random() % 2)
        args[a] = pool[random() % pool.size()];
      else if (c == conversion::string)
        args[a] = reinterpret_cast<uintptr_t>(texts[random() % texts.size()].c_str());
      else
        args[a] = random() >> (random() % 64); // every magnitude
    }
    writeLine(l, args);
    const std::string expected = viaPrintf(l, args);
    const std::string written = err.take();
    if (written != expected) {
      ADD_FAILURE() << "round " << round << ": " << describe(l, args)
                    << "\n  written:  " << written.substr(0, 300)
                    << "\n  expected: " << expected.substr(0, 300);
      return;
    }
  }
}

// --- One write per line ----------------------------------------------------------------

// fd 2 on one end of a SOCK_SEQPACKET pair, which keeps the boundaries of
// writes: every recv is exactly one write.
struct StderrToPackets {
  int saved = ::dup(2);
  int ends[2] = {-1, -1};

  StderrToPackets() {
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
      ADD_FAILURE() << "socketpair";
    const int size = 1 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    std::fflush(stderr);
    ::dup2(ends[0], 2);
  }
  ~StderrToPackets() {
    ::dup2(saved, 2);
    ::close(saved);
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // The writes waiting, one string each.
  std::vector<std::string> take() {
    std::vector<std::string> packets;
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t n = ::recv(ends[1], buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (n < 0)
        return packets;
      packets.emplace_back(buffer.data(), static_cast<size_t>(n));
    }
  }
};

// A line is one system call: write(2) when it is one piece, writev(2) when
// a string too long to copy goes out from where it is.
TEST(TraceWrites, OneWritePerLineAtAnyLength) {
  const std::string kib64 = repeated(65536 - 57); // the raise line below comes to 64 KiB
  const std::string kib40 = repeated(40000);
  const std::string over8k = repeated(8200);
  const struct {
    const char *what;
    line l;
    std::vector<uint64_t> args;
    bool inPieces;
  } cases[] = {
      {"a call-site line", line::callSite, {0x10, argBits(16), 0x40, argBits(1)}, false},
      {"a 64 KiB raise line", line::raise,
       {reinterpret_cast<uintptr_t>("E"), reinterpret_cast<uintptr_t>(kib64.c_str()), 1, 2, 3},
       true},
      {"two long strings in one line", line::raise,
       {reinterpret_cast<uintptr_t>(kib40.c_str()), reinterpret_cast<uintptr_t>(kib40.c_str()),
        argBits(-1LL), 0, 0},
       true},
      {"a name past 8 KiB", line::exceptionName, {reinterpret_cast<uintptr_t>(over8k.c_str())},
       true},
      {"a fatal line", line::filterClause, {}, false},
  };
  StderrToPackets err;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    kernel::reset();
    writeLine(c.l, c.args.data());
    EXPECT_EQ(kernel::writes, c.inPieces ? 0 : 1);
    EXPECT_EQ(kernel::writevs, c.inPieces ? 1 : 0);
    const std::vector<std::string> packets = err.take();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], viaPrintf(c.l, c.args.data()));
  }
  const std::string line64k = viaPrintf(cases[1].l, cases[1].args.data());
  EXPECT_EQ(line64k.size(), 65536u);
}

// A write cut short, interrupted or refused (EAGAIN, a full non-blocking
// pipe) goes on with the rest of the line, once, waiting for the descriptor
// after a refusal (on the line's descriptor, and again when a signal
// interrupts the wait): the stream gets the whole line, in order, in exactly
// the calls needed, and errno is as the program left it.
TEST(TraceWrites, CutInterruptedAndRefusedWritesDeliverTheWholeLine) {
  const std::string long1 = repeated(3000), long2 = repeated(700);
  const uint64_t shortArgs[] = {0x10, argBits(16), 0x40, argBits(1)};
  const uint64_t longArgs[] = {reinterpret_cast<uintptr_t>(long1.c_str()),
                               reinterpret_cast<uintptr_t>(long2.c_str()), 1, 2, 3};
  const struct {
    const char *what;
    int interruptions;
    int refusals;
    size_t takeAtMost;
    int pollInterruptions;
  } kernels[] = {{"whole", 0, 0, 0, 0},
                 {"interrupted twice", 2, 0, 0, 0},
                 {"refused twice", 0, 2, 0, 0},
                 {"7 bytes a call", 0, 0, 7, 0},
                 {"interrupted, then 1000 bytes a call", 1, 0, 1000, 0},
                 {"refused, interrupted, then 100 bytes a call", 1, 1, 100, 0},
                 {"refused, and the wait interrupted twice", 0, 1, 0, 2}};
  StderrToMemory err;
  for (const auto &k : kernels) {
    SCOPED_TRACE(k.what);
    for (const auto &[l, args] : {std::pair{line::callSite, shortArgs}, {line::raise, longArgs}}) {
      const std::string expected = viaPrintf(l, args);
      kernel::reset();
      kernel::interruptions = k.interruptions;
      kernel::refusals = k.refusals;
      kernel::takeAtMost = k.takeAtMost;
      kernel::pollInterruptions = k.pollInterruptions;
      errno = ENOTTY;
      writeLine(l, args);
      EXPECT_EQ(errno, ENOTTY);
      const size_t take = k.takeAtMost ? k.takeAtMost : expected.size();
      EXPECT_EQ(kernel::writes + kernel::writevs,
                k.interruptions + k.refusals + static_cast<int>((expected.size() + take - 1) / take));
      EXPECT_EQ(kernel::polls, k.refusals + k.pollInterruptions);
      if (k.refusals > 0) {
        EXPECT_EQ(kernel::polledFd, 2);
      }
      kernel::reset();
      EXPECT_EQ(err.take(), expected);
    }
  }
}

// A write that takes nothing and reports no error gives the line up after
// that one call: retrying could go on for ever.  errno stays as it was.
TEST(TraceWrites, WriteTakingNothingGivesTheLineUp) {
  const uint64_t args[] = {0x10, argBits(16), 0x40, argBits(1)};
  StderrToMemory err;
  kernel::reset();
  kernel::takingNothing = 1000;
  errno = ENOTTY;
  writeLine(line::callSite, args);
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(kernel::writes + kernel::writevs, 1);
  kernel::reset();
  EXPECT_EQ(err.take(), "");
}

// The lines of a table walk arrive as one write each, too.
TEST(TraceWrites, TableWalkWritesEachLineOnce) {
  // No lpStart, no type table, uleb128 call sites: one record [0, 0x10)
  // with its pad at 0x20 and no action.
  const uint8_t lsda[] = {0xFF, 0xFF, 0x01, 4, 0x00, 0x10, 0x20, 0x00};
  StderrToPackets err;
  const lsda_result r = scanExceptionTable(lsda, 0x8, 0x1234);
  EXPECT_EQ(r.outcome, lsda_result::noHandler);
  const std::vector<std::string> packets = err.take();
  EXPECT_EQ(packets, (std::vector<std::string>{
                         "__ormix_personality: call site (start=+(nil), len=16, landingPad=+0x20, "
                         "actionValue=0)\n",
                         "__ormix_personality: => call site matches pc\n"}));
}

// --- Among the program's own output ----------------------------------------------------

// Runs `body(path)` in a child process, `path` naming a fresh memory file,
// and returns what the file holds once the child exited.
template <typename Body> std::string inChild(Body body) {
  const int file = ::memfd_create("stderr", 0);
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    body(path.c_str());
    std::fflush(nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string contents(static_cast<size_t>(::lseek(file, 0, SEEK_END)), '\0');
  if (::pread(file, contents.data(), contents.size(), 0) != static_cast<ssize_t>(contents.size()))
    ADD_FAILURE() << "reading the child's output";
  ::close(file);
  return contents;
}

// A program that reopened stderr on a file and buffered it keeps its own
// text and the trace in the order written, as with fprintf.
TEST(TraceOrder, KeepsOrderWithReopenedAndRebufferedStderr) {
  const uint64_t args[] = {0x1234};
  const std::string traced = viaPrintf(line::classInfo, args);
  const struct {
    const char *what;
    int mode;
  } cases[] = {{"unbuffered", _IONBF}, {"line-buffered", _IOLBF}, {"fully buffered", _IOFBF}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = inChild([&](const char *path) {
      if (!std::freopen(path, "w", stderr))
        ::_exit(2);
      std::setvbuf(stderr, nullptr, c.mode, BUFSIZ);
      std::fputs("before\n", stderr);
      std::fputs("pending ", stderr);
      writeLine(line::classInfo, args);
      std::fputs("after\n", stderr);
    });
    EXPECT_EQ(out, "before\npending " + traced + "after\n");
  }
}

// stderr replaced by a stream without a descriptor: the whole line goes
// through the stream, the pieces of a line with a long string too.
ssize_t appendToString(void *cookie, const char *data, size_t size) {
  static_cast<std::string *>(cookie)->append(data, size);
  return static_cast<ssize_t>(size);
}

TEST(TraceOrder, StreamWithoutDescriptorGetsTheLine) {
  const std::string longName = repeated(600);
  const struct {
    const char *what;
    const char *name;
  } names[] = {{"a short name", "TypeA"}, {"a name too long to copy", longName.c_str()}};
  for (const bool cookie : {false, true})
    for (const auto &n : names) {
      SCOPED_TRACE(std::string(cookie ? "fopencookie, " : "open_memstream, ") + n.what);
      const uint64_t args[] = {reinterpret_cast<uintptr_t>(n.name)};
      const std::string out = inChild([&](const char *path) {
        char *data = nullptr;
        size_t size = 0;
        std::string cookieText;
        std::FILE *stream =
            cookie ? ::fopencookie(&cookieText, "w", {nullptr, appendToString, nullptr, nullptr})
                   : ::open_memstream(&data, &size);
        std::FILE *const original = stderr;
        stderr = stream;
        std::fputs("before\n", stderr);
        writeLine(line::typeInfo, args);
        std::fputs("after\n", stderr);
        stderr = original;
        std::fclose(stream);
        if (std::FILE *f = std::fopen(path, "wb")) {
          if (cookie)
            std::fwrite(cookieText.data(), 1, cookieText.size(), f);
          else
            std::fwrite(data, 1, size, f);
          std::fclose(f);
        }
        std::free(data);
      });
      EXPECT_EQ(out, "before\n" + viaPrintf(line::typeInfo, args) + "after\n");
    }
}

} // namespace
