// trace_lines.cpp - the line shapes and their matcher (see trace_lines.h).
#include "trace_lines.h"

namespace ormix_trace {

namespace {

// Each piece of a shape moves one cursor forward over the bytes it takes, and the first required
// piece that does not fit ends the match with false. Digit fields are measured and bounded by
// run(); only addresses are also converted, by hexValue(), and recorded in shape order. The tables
// at the end are plain data for this loop, so a new kind of piece needs its own case in
// matchShape().
constexpr size_t kMaxHexDigits = 16;     // a 64-bit value
constexpr size_t kMaxDecimalDigits = 20; // a 64-bit value

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isDecimal(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at `at` (isDigit), if it is 1 to `most`
// long; else 0.  Stops looking one past `most`.
size_t run(std::string_view line, size_t at, bool (*isDigit)(char), size_t most) {
  size_t n = 0;
  while (at + n < line.size() && isDigit(line[at + n])) {
    // With `most` 16, a 17th digit gives 0, the same as no digit, so an overlong number fails
    // whole instead of matching its first 16 digits.
    if (++n > most)
      return 0;
  }
  return n;
}

bool startsWith(std::string_view line, size_t at, std::string_view text) {
  // The subtraction is unsigned and needs `at` <= line.size(); matchShape() keeps that by
  // advancing only over bytes it has matched.
  return line.size() - at >= text.size() && line.compare(at, text.size(), text) == 0;
}

uint64_t hexValue(std::string_view digits) {
  uint64_t v = 0;
  for (char c : digits)
    v = v * 16 + static_cast<uint64_t>(isDecimal(c) ? c - '0' : c - 'a' + 10);
  // run() admits at most 16 digits, so nothing is shifted out: "1f" gives 1 * 16 + 15 = 31.
  return v;
}

} // namespace

bool matchShape(std::string_view line, const line_shape &shape, shape_match &match) {
  // Fields are filled in as the line is read, so after a false return `match` may hold some of
  // them.
  match.count = 0;
  size_t at = 0;
  for (const shape_piece &p : shape) {
    switch (p.kind) {
    case shape_piece::text:
      if (!startsWith(line, at, p.literal))
        return false;
      at += std::string_view(p.literal).size();
      break;
    case shape_piece::optional:
      if (startsWith(line, at, p.literal))
        at += std::string_view(p.literal).size();
      break;
    case shape_piece::address:
    case shape_piece::hexAddress: {
      // Checked before the write: a fifth address fails the match rather than running past
      // `fields`.
      if (match.count == shape_match::kMaxFields)
        return false;
      shape_match::field &f = match.fields[match.count];
      f.at = at;
      if (p.kind == shape_piece::address && startsWith(line, at, "(nil)")) {
        f.length = 5;
        f.value = 0;
        // "0x0" also has value 0; only this flag tells the two apart.
        f.nil = true;
      } else {
        if (!startsWith(line, at, "0x"))
          return false;
        const size_t n = run(line, at + 2, isHex, kMaxHexDigits);
        if (n == 0)
          return false;
        f.length = 2 + n;
        f.value = hexValue(line.substr(at + 2, n));
        f.nil = false;
      }
      at += f.length;
      ++match.count;
      break;
    }
    case shape_piece::number:
    case shape_piece::digits: {
      if (p.kind == shape_piece::number && at < line.size() && line[at] == '-')
        ++at;
      // The digits are not converted, so a 20-digit number above the 64-bit range still matches.
      const size_t n = run(line, at, isDecimal, kMaxDecimalDigits);
      if (n == 0)
        return false;
      at += n;
      break;
    }
    case shape_piece::hexits: {
      const size_t n = run(line, at, isHex, kMaxHexDigits);
      if (n == 0)
        return false;
      at += n;
      break;
    }
    }
  }
  return at == line.size();
}

namespace shapes {

namespace {
constexpr shape_piece text(const char *s) { return {shape_piece::text, s}; }
constexpr shape_piece optional(const char *s) { return {shape_piece::optional, s}; }
constexpr shape_piece A = {shape_piece::address, nullptr};
constexpr shape_piece N = {shape_piece::number, nullptr};
} // namespace

// The optional words match only in this order. These vectors are built at run time, so another
// file's static initializer must not rely on them.
const line_shape entry = {text("__ormix_personality: ===> entry (actions ="), optional(" search"),
                          optional(" cleanup"), optional(" handler"), optional(" force-unwind"),
                          text("; class="), {shape_piece::hexits, nullptr}, text("; object="), A,
                          text(", context="), A, text(")")};
const line_shape lsda = {text("__ormix_personality: lsda="), A};
const line_shape pc = {text("__ormix_personality: => pc="), A, text(" ("), A, text("+"), A, text(")")};
const line_shape classInfo = {text("__ormix_personality: classInfo="), A};
// Only the two A pieces are captured: fields[0] is the start, fields[1] the landing pad.
const line_shape callSite = {text("__ormix_personality: call site (start=+"), A, text(", len="), N,
                             text(", landingPad=+"), A, text(", actionValue="), N, text(")")};
const line_shape actionEntry = {text("__ormix_personality: actionEntry="), A};
const line_shape typeEntry = {text("__ormix_personality: encodingSize="), {shape_piece::digits, nullptr},
                              text(" typeInfoPtrPtr="), A, text(" typeInfoPtr="), A};
const line_shape uncaught = {text("__ormix_uncaught_exception: ===> uncaught (pc="), A, text("+"), A, text(")")};
// The offset's "0x" is literal text and its digits are hexits, so the function address is the only
// captured field.
const line_shape reportFrame = {text("at "), {shape_piece::hexAddress, nullptr}, text("+0x"),
                                {shape_piece::hexits, nullptr}};

} // namespace shapes

} // namespace ormix_trace
