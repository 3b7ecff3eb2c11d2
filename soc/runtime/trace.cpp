// trace.cpp - the writer of every trace and fatal line (the lines are in
// trace.h).
//
// A line is formatted into a buffer on the stack from its row of kLines,
// with the bytes glibc's printf would give, and handed to the kernel in one
// write(2) on stderr's descriptor.  A string too long for the buffer is not
// copied: the line then goes out as the buffer's pieces and the string
// itself, in one writev(2).  Whatever stdio still holds for stderr (a
// program may have re-buffered it with setvbuf) goes out first, by the same
// writer (output.h), so lines and the program's own output keep their
// order, as with fprintf.
//
// A traced raise spends its time in the unwinder and in the write system
// calls.  The formatting is plain C++ but for two devices, each measured in
// the README's benchmark section: the lines' pieces compiled into one pool
// (the text is not parsed at run time), and, on x86-64, the hex digits made
// with SSE2.
#include "trace.h"

#include "output.h"

#if defined(__SSE2__) && !defined(ORMIX_TRACE_PORTABLE_HEX)
#define ORMIX_TRACE_SSE2_HEX 1
#include <emmintrin.h>
#endif
#include <sys/uio.h>

#include <charconv>
#include <cstring>

namespace ormix {
namespace {

// --- The lines, compiled -----------------------------------------------------------
//
// Every line's constant bytes lie end to end in one pool: the routine and
// its separator joined with the text up to the first conversion, the text
// between conversions, and the rest of the text with the newline.  So a
// line is a copy, a conversion, a copy, ... with no parsing at run time.
// Walking the text of kLines instead costs a traced raise through 8
// cleanup frames 64,000 instructions (45 %) and 6.5 % of its time more.

constexpr size_t length(const char *s) {
  size_t n = 0;
  while (s[n])
    ++n;
  return n;
}

constexpr const char *separator(line_kind kind) {
  return kind == line_kind::fatal ? " fatal: " : ": ";
}

// Pieces are copied in whole blocks (copyPiece), so the pool ends in a
// block's worth of slack.
constexpr size_t kBlock = 16;

constexpr size_t kPoolSize = [] {
  size_t n = kBlock;
  for (const line_format &f : kLines)
    n += length(f.routine) + length(separator(f.kind)) + length(f.text) + 1;
  return n;
}();

struct compiled_line {
  uint16_t start;                  // of the first piece in the pool
  uint16_t pieceEnd[kMaxArgs + 1]; // piece i runs to pieceEnd[i]; piece i+1 starts there
  uint8_t argCount;
  conversion conv[kMaxArgs];       // conversion i comes after piece i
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
  }
  return t;
}

constexpr compiled_table kCompiled = compileTable();

// --- Room in the buffer ------------------------------------------------------------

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

// The longest a line can be without its strings: its pieces, and its
// numbers at their widest.
constexpr size_t kLongestFixed = [] {
  size_t longest = 0;
  for (const compiled_line &c : kCompiled.lines) {
    size_t n = c.pieceEnd[c.argCount] - c.start;
    for (size_t a = 0; a < c.argCount; ++a)
      n += maxWidth(c.conv[a]);
    longest = n > longest ? n : longest;
  }
  return longest;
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
  char buffer[kBufferSize + kBlock]; // slack for whole-block copies and putHex
  iovec pieces[kMaxPieces];
  int count = 0;
  char *runStart = buffer; // where the buffer's next piece starts
};

// --- Conversions, as glibc's printf writes them ------------------------------------

// n bytes of the pool (or of another array with a block's slack), in whole
// blocks: the last one may run up to a block past the piece, into the
// buffer's slack (the bytes past the piece are overwritten by what follows,
// or never written out).  A block is one move; a call of memcpy would cost
// more than the copy of a piece.
inline char *copyPiece(char *p, const char *piece, size_t n) {
  size_t i = 0;
  do
    std::memcpy(p + i, piece + i, kBlock);
  while ((i += kBlock) < n);
  return p + n;
}

// The hex digits of v, lowercase, at least minDigits of them (1 to 16).
#if ORMIX_TRACE_SSE2_HEX
// All 16 are made at once with SSE2: the bytes of v, most significant
// first, split into their high and low nibbles, interleaved, and each
// nibble turned into its digit.  A loop of one digit at a time (the
// portable routine below, which other targets use) costs a traced raise
// through 8 cleanup frames 10,600 instructions (7.5 %) more and no time
// that the benchmark can tell apart: this stays because without it the
// raise takes 2.1 times the instructions of C++'s throw.
inline char *putHex(char *p, uint64_t v, int minDigits) {
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(v)));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi64(bytes, 4), low4),
                                            _mm_and_si128(bytes, low4));
  const __m128i letters =
      _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
  char all[32];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(all),
                   _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters));
  const int significant = v == 0 ? 1 : (64 - __builtin_clzll(v) + 3) / 4;
  const int digits = significant < minDigits ? minDigits : significant;
  // The last `digits` of them, in one 16-byte move that may run into the
  // buffer's slack.
  std::memcpy(p, all + 16 - digits, 16);
  return p + digits;
}
#else
// One digit at a time, from the least significant, into the end of a
// 16-byte block; then the last `digits` of them in one 16-byte move that may
// run into the buffer's slack, as above.
inline char *putHex(char *p, uint64_t v, int minDigits) {
  char all[32];
  int digits = 0;
  for (uint64_t rest = v; rest != 0 || digits < minDigits; rest >>= 4)
    all[15 - digits++] = "0123456789abcdef"[rest & 0xF];
  std::memcpy(p, all + 16 - digits, 16);
  return p + digits;
}
#endif
static_assert(kBlock >= 16, "putHex's 16-byte move stays in the buffer's slack");

// %s: a null string prints "(null)".  A string that would leave the buffer
// less than the rest of any line needs goes out from where it is, as a
// piece of its own.
char *putString(line_output &out, char *p, uint64_t v) {
  const char *s = v ? reinterpret_cast<const char *>(v) : "(null)";
  const size_t n = std::strlen(s);
  if (n + kLongestFixed <= static_cast<size_t>(out.buffer + kBufferSize - p)) {
    std::memcpy(p, s, n);
    return p + n;
  }
  if (p != out.runStart)
    out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
  out.pieces[out.count++] = {const_cast<char *>(s), n};
  out.runStart = p;
  return p;
}

constexpr char kNil[kBlock] = "(nil)";

char *putConversion(line_output &out, char *p, conversion c, uint64_t v) {
  switch (c) {
  case conversion::string:
    return putString(out, p, v);
  case conversion::pointer: // "(nil)" for null, else 0x and the digits
    if (v == 0)
      return copyPiece(p, kNil, 5);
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

// The line's pieces, in out.pieces: its first piece, then each conversion
// and the piece after it.
void formatLine(line l, const uint64_t *args, line_output &out) {
  const compiled_line &c = kCompiled.lines[static_cast<size_t>(l)];
  char *p = copyPiece(out.buffer, kCompiled.pool + c.start, c.pieceEnd[0] - c.start);
  for (size_t i = 0; i < c.argCount; ++i) {
    p = putConversion(out, p, c.conv[i], args[i]);
    p = copyPiece(p, kCompiled.pool + c.pieceEnd[i], c.pieceEnd[i + 1] - c.pieceEnd[i]);
  }
  out.pieces[out.count++] = {out.runStart, static_cast<size_t>(p - out.runStart)};
}

// --- Handing the line over -------------------------------------------------------

void emit(iovec *iov, int count) { writeAfterStream(stderr, iov, count); }

} // namespace

void writeLine(line l, const uint64_t *args) {
  line_output out;
  formatLine(l, args, out);
  emit(out.pieces, out.count);
}

} // namespace ormix
