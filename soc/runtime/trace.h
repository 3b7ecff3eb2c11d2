// trace.h - every line the library writes on stderr: the trace of each step
// of exception handling, and the fatal lines of broken contracts.
//
// The trace is the library's output, always on, and a compiler's test suite
// matches it byte for byte.  A line is
//
//     <routine>: <text>\n           a step       trace<line::X>(values...)
//     <routine> fatal: <text>\n     a fatal one  fatal<line::X>(), then abort
//
// with the routine and text of its row in kLines below, the text in printf
// notation.  The writer (trace.cpp) formats a line itself, with exactly the
// bytes glibc's printf gives for these conversions, on the stack, and hands
// it to the kernel in one call whatever its length; nothing is allocated.
//
// A call names its line at compile time, and its values are checked against
// the line's conversions the way -Wformat checks a printf call.
#ifndef ORMIX_TRACE_H
#define ORMIX_TRACE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "output.h"

namespace ormix {

constexpr const char kRaise[] = "__ormix_raise";
constexpr const char kReraise[] = "__ormix_reraise";
constexpr const char kCleanup[] = "__ormix_cleanup";
constexpr const char kPersonality[] = "__ormix_personality";
constexpr const char kUncaught[] = "__ormix_uncaught_exception";

enum class line : uint8_t {
  raise,
  raiseWithoutType,
  raiseUnwindError,
  raiseForcedUnwindReturned,
  reraise,
  resume,
  reraiseWithoutException,
  cleanup,
  entry,
  foreignException,
  exceptionName,
  lsda,
  pc,
  classInfo,
  callSite,
  noLandingPad,
  callSiteMatches,
  actionEntry,
  actionRecord,
  filterClause,
  typeEntry,
  typeInfo,
  matchingAction,
  actionChainLoop,
  handlerFound,
  handlerNotFound,
  jumpToLandingPad,
  uncaught,
  uncaughtContinue,
  uncaughtEndOfStack,
};

enum class line_kind : uint8_t { step, fatal };

struct line_format {
  line id;
  const char *routine;
  line_kind kind;
  // A step's text may hold the conversions %s (a null string prints
  // "(null)"), %p ("(nil)" for null, else 0x and lowercase hex), %d, %u,
  // %lld and %08lx; a fatal line's text is taken as it stands.
  const char *text;
};

constexpr line_kind kStep = line_kind::step;
constexpr line_kind kFatal = line_kind::fatal;

// clang-format off
inline constexpr line_format kLines[] = {
  {line::raise,                     kRaise,       kStep,  "===> raise (name=%s, msg=%s, params=[%lld,%lld,%lld])"},
  {line::raiseWithoutType,          kRaise,       kFatal, "(ormix_exn->typeinfo != 0) && \"Cannot raise an exception without a type\""},
  {line::raiseUnwindError,          kRaise,       kFatal, "(result == _URC_END_OF_STACK) && \"Unexpected error during unwinding\""},
  {line::raiseForcedUnwindReturned, kRaise,       kFatal, "_Unwind_ForcedUnwind should not return"},

  {line::reraise,                   kReraise,     kStep,  "===> reraise"},
  {line::resume,                    kReraise,     kStep,  "===> resume"},
  {line::reraiseWithoutException,   kReraise,     kFatal, "(inflight.ormix.typeinfo != 0) && \"Need an exception to reraise\""},

  {line::cleanup,                   kCleanup,     kStep,  "===> cleanup"},

  {line::entry,                     kPersonality, kStep,  "===> entry (actions =%s%s%s%s; class=%08lx; object=%p, context=%p)"},
  {line::foreignException,          kPersonality, kFatal, "(exceptionClass == ORMIX_EXCEPTION_CLASS) && \"Foreign exceptions are not supported\""},
  {line::exceptionName,             kPersonality, kStep,  "=> exception name=%s"},
  {line::lsda,                      kPersonality, kStep,  "lsda=%p"},
  {line::pc,                        kPersonality, kStep,  "=> pc=%p (%p+%p)"},
  {line::classInfo,                 kPersonality, kStep,  "classInfo=%p"},
  {line::callSite,                  kPersonality, kStep,  "call site (start=+%p, len=%d, landingPad=+%p, actionValue=%d)"},
  {line::noLandingPad,              kPersonality, kStep,  "no landing pad, skipping"},
  {line::callSiteMatches,           kPersonality, kStep,  "=> call site matches pc"},
  {line::actionEntry,               kPersonality, kStep,  "actionEntry=%p"},
  {line::actionRecord,              kPersonality, kStep,  "typeInfoOffset=%p actionOffset=%p"},
  {line::filterClause,              kPersonality, kFatal, "(typeInfoOffset >= 0) && \"Filter clauses are not supported\""},
  {line::typeEntry,                 kPersonality, kStep,  "encodingSize=%u typeInfoPtrPtr=%p typeInfoPtr=%p"},
  {line::typeInfo,                  kPersonality, kStep,  "typeInfo=%s"},
  {line::matchingAction,            kPersonality, kStep,  "matching action found"},
  {line::actionChainLoop,           kPersonality, kFatal, "(nextEntry != revisitMark) && \"Action chain does not end\""},
  {line::handlerFound,              kPersonality, kStep,  "=> handler found"},
  {line::handlerNotFound,           kPersonality, kStep,  "=> handler not found"},
  {line::jumpToLandingPad,          kPersonality, kStep,  "=> jumping to landing pad"},

  {line::uncaught,                  kUncaught,    kStep,  "===> uncaught (pc=%p+%p)"},
  {line::uncaughtContinue,          kUncaught,    kStep,  "continue"},
  {line::uncaughtEndOfStack,        kUncaught,    kStep,  "end of stack"},
};
// clang-format on

constexpr size_t kLineCount = sizeof kLines / sizeof kLines[0];

// --- The line texts, read at compile time ------------------------------------

// The conversions a step's text may hold; `invalid` is anything else after
// a '%' (the table is checked for none below).
enum class conversion : uint8_t { string, pointer, int32, uint32, int64, hex08, invalid };

struct conversion_directive {
  conversion kind;
  size_t length; // of the directive in the text, '%' included
};

constexpr bool startsWith(const char *s, const char *prefix) {
  for (; *prefix; ++s, ++prefix)
    if (*s != *prefix)
      return false;
  return true;
}

// The conversion directive at `text`, which points at a '%'.
constexpr conversion_directive readConversion(const char *text) {
  constexpr struct {
    const char *text;
    conversion kind;
  } kDirectives[] = {{"%s", conversion::string},  {"%p", conversion::pointer},
                     {"%d", conversion::int32},   {"%u", conversion::uint32},
                     {"%lld", conversion::int64}, {"%08lx", conversion::hex08}};
  for (const auto &s : kDirectives)
    if (startsWith(text, s.text)) {
      size_t n = 0;
      while (s.text[n])
        ++n;
      return {s.kind, n};
    }
  return {conversion::invalid, 1};
}

constexpr const line_format &lineFormat(line l) { return kLines[static_cast<size_t>(l)]; }

// The `index`th conversion of the line (counting from 0), or, past the last
// one, `invalid` with the count of conversions in the length.
constexpr conversion_directive conversionAt(line l, size_t index) {
  if (lineFormat(l).kind == line_kind::fatal)
    return {conversion::invalid, 0};
  size_t seen = 0;
  for (const char *p = lineFormat(l).text; *p; ++p) {
    if (*p != '%')
      continue;
    const conversion_directive c = readConversion(p);
    if (seen++ == index)
      return c;
    p += c.length - 1;
  }
  return {conversion::invalid, seen};
}

constexpr size_t argCount(line l) { return conversionAt(l, SIZE_MAX).length; }

constexpr size_t kMaxArgs = 7; // the entry line's

constexpr bool tableIsWellFormed() {
  for (size_t i = 0; i < kLineCount; ++i) {
    const line l = static_cast<line>(i);
    if (kLines[i].id != l || argCount(l) > kMaxArgs)
      return false;
    for (size_t a = 0; a < argCount(l); ++a)
      if (conversionAt(l, a).kind == conversion::invalid)
        return false;
  }
  return true;
}
static_assert(tableIsWellFormed(),
              "every row sits at its line's index and holds only the conversions listed");

// --- Writing -----------------------------------------------------------------

// The writer (trace.cpp; the benchmark's copies of the library bring their
// own): writes line l, `args` holding one value per conversion of the line,
// as argBits() below encodes it; a fatal line takes none.
void writeLine(line l, const uint64_t *args);

// Writes out stdout's pending output first, with the writer of the trace
// (output.h): abort() flushes no stream, and a program writing to a pipe or
// a file would lose what it printed.
[[noreturn]] inline void writeFatalLine(line l) {
  flushStream(stdout);
  writeLine(l, nullptr);
  std::abort();
}

// What each conversion accepts, as printf's: %s a string, %p any object
// pointer, the integers their exact type.
template <typename T> constexpr bool accepts(conversion c) {
  switch (c) {
  case conversion::string:
    return std::is_same_v<T, const char *> || std::is_same_v<T, char *>;
  case conversion::pointer:
    return std::is_pointer_v<T>;
  case conversion::int32:
    return std::is_same_v<T, int>;
  case conversion::uint32:
    return std::is_same_v<T, unsigned>;
  case conversion::int64:
    return std::is_same_v<T, long long>;
  case conversion::hex08:
    return std::is_same_v<T, unsigned long>;
  case conversion::invalid:
    break;
  }
  return false;
}

template <line L, typename... Args> constexpr bool argsMatch() {
  size_t i = 0;
  bool ok = true;
  ((ok = ok && accepts<Args>(conversionAt(L, i++).kind)), ...);
  return ok;
}

// A value as the writer receives it: pointers by address, signed integers
// sign-extended, unsigned ones zero-extended.
template <typename T> inline uint64_t argBits(T *p) { return reinterpret_cast<uintptr_t>(p); }
inline uint64_t argBits(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }
inline uint64_t argBits(long long v) { return static_cast<uint64_t>(v); }
inline uint64_t argBits(unsigned v) { return v; }
inline uint64_t argBits(unsigned long v) { return v; }

template <line L, typename... Args> inline void trace(Args... args) {
  static_assert(lineFormat(L).kind == line_kind::step, "a fatal line goes through fatal<>()");
  static_assert(sizeof...(Args) == argCount(L), "one value for each conversion of the line");
  static_assert(argsMatch<L, Args...>(), "each value of the type its conversion takes");
  const uint64_t bits[sizeof...(Args) + 1] = {argBits(args)...};
  writeLine(L, bits);
}

template <line L> [[noreturn]] inline void fatal() {
  static_assert(lineFormat(L).kind == line_kind::fatal, "a step line goes through trace<>()");
  writeFatalLine(L);
}

} // namespace ormix

#endif // ORMIX_TRACE_H
