// trace.cpp - the writer of every trace and fatal line (the lines are in
// trace.h).
//
// Each line is formatted into a buffer on the stack, with the bytes glibc's
// printf would give, and leaves in one writev(2) on stderr's descriptor.  A
// string too long for the buffer is not copied: the line then goes out as
// the buffer's pieces and the string itself, still in that one writev(2).  Whatever
// stdio still holds for stderr (a program may have re-buffered it with
// setvbuf) is flushed first, so lines and the program's own output keep
// their order, as with fprintf.
#include "trace.h"

#include <emmintrin.h>
#include <stdio_ext.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ormix {
namespace {

// --- The lines, compiled -------------------------------------------------------
//
// Every line's constant bytes lie end to end in one pool: the routine and
// its separator joined with the text up to the first conversion, the text
// between conversions, and the rest of the text with the newline.  So a
// line is a copy, a conversion, a copy, ... with no parsing at run time.

constexpr size_t length(const char *s) {
  size_t n = 0;
  while (s[n])
    ++n;
  return n;
}

constexpr const char *separator(line_kind kind) {
  return kind == line_kind::fatal ? " fatal: " : ": ";
}

// Strings shorter than this are copied without a call (writeLine), and
// counted in the room a line needs in any case.
constexpr size_t kShortString = 16;

// The most bytes a conversion writes, a string counted as a short one.
constexpr size_t maxWidth(conversion c) {
  switch (c) {
  case conversion::string:
    return kShortString - 1;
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
  case conversion::invalid:
    break;
  }
  return 0;
}

// Pieces are copied in whole blocks (copyPiece), so the pool ends in a
// block's worth of slack.
constexpr size_t kBlock = 32;

constexpr size_t kPoolSize = [] {
  size_t n = kBlock;
  for (const line_format &f : kLines)
    n += length(f.routine) + length(separator(f.kind)) + length(f.text) + 1;
  return n;
}();

struct compiled_line {
  uint16_t start;                    // of the first piece in the pool
  uint16_t pieceEnd[kMaxArgs + 1];   // piece i runs to pieceEnd[i]; piece i+1 starts there
  uint8_t argCount;
  conversion conv[kMaxArgs];         // conversion i comes after piece i
  uint16_t reserveAfter[kMaxArgs];   // buffer bytes the line may still need after
                                     // conversion i, long strings left out
  uint16_t fixedMax;                 // all the line's bytes but long strings, at most
};

struct compiled_table {
  char pool[kPoolSize];
  compiled_line lines[kLineCount];
};

constexpr compiled_table compileTable() {
  compiled_table t{};
  size_t at = 0;
  auto put = [&](const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i)
      t.pool[at++] = s[i];
  };
  for (size_t i = 0; i < kLineCount; ++i) {
    const line_format &f = kLines[i];
    compiled_line &c = t.lines[i];
    c.start = static_cast<uint16_t>(at);
    put(f.routine, length(f.routine));
    put(separator(f.kind), length(separator(f.kind)));
    size_t args = 0;
    for (const char *p = f.text; *p;) {
      if (f.kind == line_kind::step && *p == '%') {
        const conversion_directive directive = readConversion(p);
        c.pieceEnd[args] = static_cast<uint16_t>(at);
        c.conv[args++] = directive.kind;
        p += directive.length;
      } else {
        put(p++, 1);
      }
    }
    put("\n", 1);
    c.pieceEnd[args] = static_cast<uint16_t>(at);
    c.argCount = static_cast<uint8_t>(args);

    size_t rest = 0;
    for (size_t a = args; a-- > 0;) {
      rest += c.pieceEnd[a + 1] - c.pieceEnd[a];
      c.reserveAfter[a] = static_cast<uint16_t>(rest);
      rest += maxWidth(c.conv[a]);
    }
    c.fixedMax = static_cast<uint16_t>(rest + c.pieceEnd[0] - c.start);
  }
  return t;
}

constexpr compiled_table kCompiled = compileTable();

// Holds any line but its strings, and strings of ordinary length with it.
constexpr size_t kBufferSize = 512;

constexpr bool everyLineFits() {
  for (const compiled_line &c : kCompiled.lines)
    if (c.fixedMax > kBufferSize)
      return false;
  return true;
}
static_assert(everyLineFits(), "the buffer holds every line's constant text, numbers and short strings");

// --- Conversions, as glibc's printf writes them ----------------------------------

// A piece of the pool, in whole blocks: the last one may run up to a block
// past the piece, in the pool's slack and in the buffer's (the bytes past
// the piece are overwritten by what follows, or never written out).  Most
// pieces fit one block; a call of memcpy would cost more than the copy.
inline char *copyPiece(char *p, const char *piece, size_t n) {
  size_t i = 0;
  do
    std::memcpy(p + i, piece + i, kBlock);
  while ((i += kBlock) < n);
  return p + n;
}

// The lowest `digits` hex digits of v (1 to 16), lowercase.  All 16 are
// made at once: the bytes of v, most significant first, split into their
// high and low nibbles, interleaved, and each nibble turned into its digit.
char *putHex(char *p, uint64_t v, int digits) {
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(v)));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi64(bytes, 4), low4),
                                            _mm_and_si128(bytes, low4));
  const __m128i letters =
      _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
  char all[32];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(all),
                   _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters));
  // The last `digits` of them, in one 16-byte move that may run into the
  // buffer's slack.
  std::memcpy(p, all + 16 - digits, 16);
  return p + digits;
}

constexpr char kNil[kBlock] = "(nil)";

int significantHexDigits(uint64_t v) { return v == 0 ? 1 : (64 - __builtin_clzll(v) + 3) / 4; }

// %p: "(nil)" for null, else 0x and the hex digits.
char *putPointer(char *p, uint64_t v) {
  if (v == 0)
    return copyPiece(p, kNil, 5);
  *p++ = '0';
  *p++ = 'x';
  return putHex(p, v, significantHexDigits(v));
}

// %08lx: hex, zero-padded to 8 digits.
char *putHex08(char *p, uint64_t v) {
  const int digits = significantHexDigits(v);
  return putHex(p, v, digits < 8 ? 8 : digits);
}

// --- Handing the line over ---------------------------------------------------------

// Up to one piece of the buffer before each string, one for each string and
// one after the last.
constexpr size_t kMaxPieces = 2 * kMaxArgs + 1;

// writev(2) made here, not through libc's symbol: a compiled program may
// well name a function of its own `write` or `writev`, and a call through
// the library's PLT would land in it (stdio's own writes are not
// interposable either).  Returns the bytes written or -errno.
#ifndef ORMIX_TRACE_KERNEL_WRITEV
ssize_t kernelWritev(int fd, const iovec *iov, int count) {
  long result;
  asm volatile("syscall"
               : "=a"(result)
               : "0"(static_cast<long>(SYS_writev)), "D"(static_cast<long>(fd)), "S"(iov),
                 "d"(static_cast<long>(count))
               : "rcx", "r11", "memory");
  return result;
}
#else
// The unit tests put their own kernel here, one that interrupts and cuts
// writes short.
extern "C" ssize_t ORMIX_TRACE_KERNEL_WRITEV(int fd, const iovec *iov, int count);
ssize_t kernelWritev(int fd, const iovec *iov, int count) {
  return ORMIX_TRACE_KERNEL_WRITEV(fd, iov, count);
}
#endif

// One write of the pieces on stderr's descriptor.  The kernel may take less
// (a signal, a full non-blocking pipe); the rest then follows, as stdio
// would write it.  A failing descriptor loses the line, as with fprintf.
void writePieces(int fd, iovec *iov, int count) {
  for (;;) {
    const ssize_t written = kernelWritev(fd, iov, count);
    if (written == -EINTR)
      continue;
    if (written <= 0)
      return;
    size_t done = static_cast<size_t>(written);
    while (count > 0 && done >= iov->iov_len) {
      done -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count == 0)
      return;
    iov->iov_base = static_cast<char *>(iov->iov_base) + done;
    iov->iov_len -= done;
  }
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

// The line being formatted: its buffer, and the pieces ready to go out
// when a string is too long to copy.
struct line_output {
  char buffer[kBufferSize + kBlock + kShortString]; // slack for whole-block and short copies
  iovec pieces[kMaxPieces];
  int count = 0;
  char *runStart = buffer; // where the buffer's next piece starts
};

// %s: a null string prints "(null)".  `reserve` is the room the rest of the
// line may need.
char *putString(line_output &out, char *p, uint64_t v, size_t reserve) {
  const char *s = v ? reinterpret_cast<const char *>(v) : "(null)";
  // Short strings (the entry line's action names, most type names) are
  // copied byte by byte: cheaper than measuring and copying them through
  // libc.  The buffer always has room for one.
  size_t n = 0;
  while (n < kShortString && s[n] != '\0') {
    p[n] = s[n];
    ++n;
  }
  if (n < kShortString)
    return p + n;
  n += std::strlen(s + n);
  if (n <= static_cast<size_t>(out.buffer + kBufferSize - p) - reserve) {
    std::memcpy(p, s, n);
    return p + n;
  }
  // Too long to copy: the string goes out from where it is.
  if (p != out.runStart)
    out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
  out.pieces[out.count++] = {const_cast<char *>(s), n};
  out.runStart = p;
  return p;
}

template <conversion C> char *put(line_output &out, char *p, uint64_t v, size_t reserve) {
  if constexpr (C == conversion::string)
    return putString(out, p, v, reserve);
  else if constexpr (C == conversion::pointer)
    return putPointer(p, v);
  else if constexpr (C == conversion::int32)
    return std::to_chars(p, p + 11, static_cast<int32_t>(static_cast<uint32_t>(v))).ptr;
  else if constexpr (C == conversion::uint32)
    return std::to_chars(p, p + 10, static_cast<uint32_t>(v)).ptr;
  else if constexpr (C == conversion::int64)
    return std::to_chars(p, p + 20, static_cast<int64_t>(v)).ptr;
  else
    return putHex08(p, v);
}

// Each conversion of line L and the piece after it.
template <line L, size_t... I>
char *putConversions(line_output &out, char *p, const uint64_t *args, std::index_sequence<I...>) {
  constexpr const compiled_line &c = kCompiled.lines[static_cast<size_t>(L)];
  ((p = put<c.conv[I]>(out, p, args[I], c.reserveAfter[I]),
    p = copyPiece(p, kCompiled.pool + c.pieceEnd[I], c.pieceEnd[I + 1] - c.pieceEnd[I])),
   ...);
  return p;
}

} // namespace

// One function per line: its pieces, their lengths and its conversions are
// constants there, so a line is a few moves and its numbers.  The callers
// are in the other files, and writeLine below is what makes every one of
// them here: `used` keeps each one emitted even where it is inlined into
// writeLine, and GCC's noipa keeps each as it stands (GCC would otherwise
// replace some with clones only writeLine can call).
#if defined(__clang__)
#define ORMIX_LINE_FUNCTION __attribute__((used, noinline))
#else
#define ORMIX_LINE_FUNCTION __attribute__((used, noipa))
#endif
template <line L> ORMIX_LINE_FUNCTION void writeLineOf(const uint64_t *args) {
  constexpr const compiled_line &c = kCompiled.lines[static_cast<size_t>(L)];
  line_output out;
  char *p = copyPiece(out.buffer, kCompiled.pool + c.start, c.pieceEnd[0] - c.start);
  p = putConversions<L>(out, p, args, std::make_index_sequence<argCount(L)>());
  out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
  emit(out.pieces, out.count);
}

// Through every line's function, which makes each of them.
void writeLine(line l, const uint64_t *args) {
  visitLine(l, [args](auto id) { writeLineOf<decltype(id)::value>(args); });
}

void writeFatalLine(line l) {
  std::fflush(stdout);
  writeLine(l, nullptr);
  std::abort();
}

} // namespace ormix
