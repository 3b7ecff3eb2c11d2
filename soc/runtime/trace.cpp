// trace.cpp - the writer of every trace and fatal line (the lines are in
// trace.h).
//
// A line is formatted into a buffer on the stack from its row of kLines,
// with the bytes glibc's printf would give, and handed to the kernel in one
// write(2) on stderr's descriptor.  A string too long for the buffer is not
// copied: the line then goes out as the buffer's pieces and the string
// itself, in one writev(2).  Whatever stdio still holds for stderr (a
// program may have re-buffered it with setvbuf) is flushed first, so lines
// and the program's own output keep their order, as with fprintf.
//
// Nothing here is clever on purpose: a traced raise spends its time in the
// unwinder and in the write system calls, and the README's benchmark
// section gives what formatting tricks would save.
#include "trace.h"

#include <poll.h>
#include <stdio_ext.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

// The unit tests build a copy of the writer whose system calls go to a
// kernel of theirs, which interrupts calls, takes part of a write, refuses
// with EAGAIN and counts the calls.
#ifdef ORMIX_TRACE_TEST_KERNEL
extern "C" ssize_t ormix_test_write(int fd, const void *data, size_t size);
extern "C" ssize_t ormix_test_writev(int fd, const iovec *iov, int count);
extern "C" int ormix_test_poll(pollfd *fds, nfds_t count, int timeout);
#define ORMIX_WRITE ormix_test_write
#define ORMIX_WRITEV ormix_test_writev
#define ORMIX_POLL ormix_test_poll
#else
#define ORMIX_WRITE write
#define ORMIX_WRITEV writev
#define ORMIX_POLL poll
#endif

namespace ormix {
namespace {

// --- Room in the buffer ------------------------------------------------------------

constexpr size_t length(const char *s) {
  size_t n = 0;
  while (s[n])
    ++n;
  return n;
}

constexpr const char *separator(line_kind kind) {
  return kind == line_kind::fatal ? " fatal: " : ": ";
}

// The most bytes a number's conversion writes.
constexpr size_t maxWidth(conversion c) {
  switch (c) {
  case conversion::pointer:
    return 18; // 0x and 16 digits
  case conversion::int32:
    return 11; // -2147483648
  case conversion::uint32:
    return 10;
  case conversion::int64:
    return 20; // -9223372036854775808
  case conversion::hex08:
    return 16;
  case conversion::string:
  case conversion::invalid:
    break;
  }
  return 0;
}

// A line's bytes but its strings, at most: routine, separator, text without
// its directives, numbers at their widest, newline.
constexpr size_t fixedLength(line l) {
  const line_format &f = lineFormat(l);
  size_t n = length(f.routine) + length(separator(f.kind)) + length(f.text) + 1;
  for (size_t a = 0; a < argCount(l); ++a)
    n += maxWidth(conversionAt(l, a).kind) - conversionAt(l, a).length;
  return n;
}

constexpr size_t kLongestFixed = [] {
  size_t n = 0;
  for (size_t i = 0; i < kLineCount; ++i)
    n = fixedLength(static_cast<line>(i)) > n ? fixedLength(static_cast<line>(i)) : n;
  return n;
}();

// Holds any line but its strings, and strings of ordinary length with it: a
// string is copied while the buffer keeps kLongestFixed bytes free after it.
constexpr size_t kBufferSize = 512;
static_assert(2 * kLongestFixed <= kBufferSize,
              "the buffer holds every line's constant text and numbers, and as much again of strings");

// Up to one piece of the buffer before each string, one for each string and
// one after the last.
constexpr size_t kMaxPieces = 2 * kMaxArgs + 1;

// The line being formatted: its buffer, and the pieces ready to go out.
struct line_output {
  char buffer[kBufferSize];
  iovec pieces[kMaxPieces];
  int count = 0;
  char *runStart = buffer; // where the buffer's next piece starts
};

// --- Conversions, as glibc's printf writes them ------------------------------------

char *putBytes(char *p, const char *s, size_t n) {
  std::memcpy(p, s, n);
  return p + n;
}

// The hex digits of v, lowercase, at least minDigits of them.
char *putHex(char *p, uint64_t v, int minDigits) {
  char digits[16];
  int n = 0;
  do {
    digits[15 - n++] = "0123456789abcdef"[v & 0xF];
    v >>= 4;
  } while (v != 0 || n < minDigits);
  return putBytes(p, digits + 16 - n, static_cast<size_t>(n));
}

// %s: a null string prints "(null)".  A string that leaves the buffer less
// than the rest of any line needs goes out from where it is, as a piece of
// its own.
char *putString(line_output &out, char *p, uint64_t v) {
  const char *s = v ? reinterpret_cast<const char *>(v) : "(null)";
  const size_t n = std::strlen(s);
  if (n + kLongestFixed <= static_cast<size_t>(out.buffer + kBufferSize - p))
    return putBytes(p, s, n);
  if (p != out.runStart)
    out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
  out.pieces[out.count++] = {const_cast<char *>(s), n};
  out.runStart = p;
  return p;
}

char *putConversion(line_output &out, char *p, conversion c, uint64_t v) {
  switch (c) {
  case conversion::string:
    return putString(out, p, v);
  case conversion::pointer: // "(nil)" for null, else 0x and the digits
    if (v == 0)
      return putBytes(p, "(nil)", 5);
    *p++ = '0';
    *p++ = 'x';
    return putHex(p, v, 1);
  case conversion::int32:
    return std::to_chars(p, p + 11, static_cast<int32_t>(static_cast<uint32_t>(v))).ptr;
  case conversion::uint32:
    return std::to_chars(p, p + 10, static_cast<uint32_t>(v)).ptr;
  case conversion::int64:
    return std::to_chars(p, p + 20, static_cast<int64_t>(v)).ptr;
  case conversion::hex08:
    return putHex(p, v, 8);
  case conversion::invalid:
    break;
  }
  return p;
}

// The line's pieces, in out.pieces: its row's routine, separator and text,
// each conversion replaced by its value.
void formatLine(line l, const uint64_t *args, line_output &out) {
  const line_format &f = lineFormat(l);
  const char *const sep = separator(f.kind);
  char *p = putBytes(out.buffer, f.routine, std::strlen(f.routine));
  p = putBytes(p, sep, std::strlen(sep));
  const char *text = f.text;
  if (f.kind == line_kind::step) {
    for (const char *percent; (percent = std::strchr(text, '%')) != nullptr;) {
      p = putBytes(p, text, static_cast<size_t>(percent - text));
      const conversion_directive c = readConversion(percent);
      p = putConversion(out, p, c.kind, *args++);
      text = percent + c.length;
    }
  }
  p = putBytes(p, text, std::strlen(text));
  *p++ = '\n';
  out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
}

// --- Handing the line over -------------------------------------------------------

// Waits until fd takes bytes again; false if it cannot be waited for.
bool waitWritable(int fd) {
  pollfd writable = {fd, POLLOUT, 0};
  for (;;) {
    if (ORMIX_POLL(&writable, 1, -1) >= 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// The pieces, in order, whole: one write(2) for one piece, one writev(2)
// for several.  The kernel may take less than all (a signal, a full pipe);
// the rest then follows at once, before any other line.  A call that is
// interrupted is made again; a non-blocking descriptor that is full (the
// parent may have set O_NONBLOCK on the pipe it handed down) is waited for.
// A failing descriptor loses the line, as with fprintf, and so does one
// that takes nothing without saying why.  errno is left as it was.
void writePieces(int fd, iovec *iov, int count) {
  const int savedErrno = errno;
  while (count > 0) {
    const ssize_t written = count == 1 ? ORMIX_WRITE(fd, iov->iov_base, iov->iov_len)
                                       : ORMIX_WRITEV(fd, iov, count);
    if (written < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(fd)))
        continue;
      break;
    }
    if (written == 0)
      break;
    size_t done = static_cast<size_t>(written);
    while (count > 0 && done >= iov->iov_len) {
      done -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char *>(iov->iov_base) + done;
      iov->iov_len -= done;
    }
  }
  errno = savedErrno;
}

void emit(iovec *iov, int count) {
  std::FILE *const err = stderr;
  const int fd = fileno(err);
  if (fd < 0) {
    // stderr replaced by a stream without a descriptor (fopencookie,
    // open_memstream): through stdio, under its lock.
    flockfile(err);
    for (int i = 0; i < count; ++i)
      fwrite_unlocked(iov[i].iov_base, 1, iov[i].iov_len, err);
    funlockfile(err);
    return;
  }
  if (__fpending(err) != 0)
    std::fflush(err);
  writePieces(fd, iov, count);
}

} // namespace

void writeLine(line l, const uint64_t *args) {
  line_output out;
  formatLine(l, args, out);
  emit(out.pieces, out.count);
}

} // namespace ormix
