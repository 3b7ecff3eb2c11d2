// trace_printf.h - the trace lines in printf's terms: one format and one
// argument list per line, as the library once printed them with fprintf.
// The unit tests check the writer's bytes against libc's formatting of
// these, and the benchmark's fprintf baseline (bench/trace_fprintf.cpp)
// prints with them.  Nothing of this is in the library.
#ifndef ORMIX_TRACE_PRINTF_H
#define ORMIX_TRACE_PRINTF_H

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "trace.h"

namespace ormix {

constexpr size_t kMaxPrintfFormat = 128;

struct printf_format {
  char text[kMaxPrintfFormat];
};

// A step: "%s: " + text + "\n", the routine first.  A fatal line:
// "%s fatal: %s\n" with the routine and the condition.
constexpr printf_format makePrintfFormat(line l) {
  printf_format f{};
  size_t n = 0;
  auto put = [&](const char *s) {
    while (*s && n + 1 < kMaxPrintfFormat)
      f.text[n++] = *s++;
  };
  if (lineFormat(l).kind == line_kind::fatal) {
    put("%s fatal: %s\n");
  } else {
    put("%s: ");
    put(lineFormat(l).text);
    put("\n");
  }
  return f;
}

template <line L> inline constexpr printf_format kPrintfFormat = makePrintfFormat(L);

// A value as printf takes it for its conversion, from the writer's
// encoding; a null string goes in as "(null)", as the library always did.
template <conversion C> auto printfArg(uint64_t bits) {
  if constexpr (C == conversion::string) {
    const char *s = reinterpret_cast<const char *>(static_cast<uintptr_t>(bits));
    return s ? s : "(null)";
  } else if constexpr (C == conversion::pointer) {
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(bits));
  } else if constexpr (C == conversion::int32) {
    return static_cast<int>(static_cast<uint32_t>(bits));
  } else if constexpr (C == conversion::uint32) {
    return static_cast<unsigned>(bits);
  } else if constexpr (C == conversion::int64) {
    return static_cast<long long>(bits);
  } else {
    static_assert(C == conversion::hex08, "a conversion of the table");
    return static_cast<unsigned long>(bits);
  }
}

template <line L, typename Print, size_t... I>
auto callWithPrintfArgs(Print print, const uint64_t *args, std::index_sequence<I...>) {
  if constexpr (lineFormat(L).kind == line_kind::fatal)
    return print(kPrintfFormat<L>.text, lineFormat(L).routine, lineFormat(L).text);
  else
    return print(kPrintfFormat<L>.text, lineFormat(L).routine,
                 printfArg<conversionAt(L, I).kind>(args[I])...);
}

// print(format, routine, values...) for line L, each value of its
// conversion's type.
template <line L, typename Print> auto callWithPrintfArgs(Print print, const uint64_t *args) {
  return callWithPrintfArgs<L>(print, args, std::make_index_sequence<argCount(L)>());
}

template <typename Print, size_t... I>
void callWithPrintfArgs(line l, Print print, const uint64_t *args, std::index_sequence<I...>) {
  (void)((static_cast<size_t>(l) == I &&
          (callWithPrintfArgs<static_cast<line>(I)>(print, args), true)) ||
         ...);
}

// The same for a line known only at run time.
template <typename Print> void callWithPrintfArgs(line l, Print print, const uint64_t *args) {
  callWithPrintfArgs(l, print, args, std::make_index_sequence<kLineCount>());
}

} // namespace ormix

#endif // ORMIX_TRACE_PRINTF_H
