// trace_lines.h - the shapes of the library's trace lines that carry
// addresses, and the matcher that reads a line against one.
//
// A shape is a fixed sequence of pieces: text, optional text, and fields.
// The matcher walks the line once, left to right, and never goes back:
// each field ends at the first byte that cannot continue it, and what
// follows a field in every shape is a byte no field takes (a space, a
// comma, a parenthesis, '+' or the line's end), so the first way to match
// is the only one.  Its cost is linear in the line and bounded by the
// shape: a line longer than any the shape allows fails within the shape's
// length, however long it is.
//
// The fields, as the library prints them:
//   address      %p: "(nil)", or "0x" and 1 to 16 lowercase hex digits
//                (a longer run of digits is no address, and the line
//                matches no shape)
//   hexAddress   "0x" and 1 to 16 lowercase hex digits ("(nil)" is not one)
//   number       an optional "-" and 1 to 20 decimal digits
//   digits       1 to 20 decimal digits
//   hexits       1 to 16 lowercase hex digits
// The addresses (address, hexAddress) are the captured fields; a match
// says where each lies in the line.
#ifndef ORMIX_TRACE_TRACE_LINES_H
#define ORMIX_TRACE_TRACE_LINES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ormix_trace {

struct shape_piece {
  enum kind_t { text, optional, address, hexAddress, number, digits, hexits } kind;
  const char *literal = nullptr; // text, optional
};

// The addresses of a matched line: where each lies, and its value.
struct shape_match {
  static constexpr size_t kMaxFields = 4;
  struct field {
    size_t at = 0, length = 0;
    uint64_t value = 0; // "(nil)" is 0
    bool nil = false;
  };
  size_t count = 0;
  field fields[kMaxFields];
};

using line_shape = std::vector<shape_piece>;

// Whether the whole of `line` has the shape; if so, `match` holds its
// addresses.  A shape has at most kMaxFields addresses.
bool matchShape(std::string_view line, const line_shape &shape, shape_match &match);

// The shapes of the library's lines with addresses, by name.
namespace shapes {
extern const line_shape entry;          // ===> entry (actions = ...; class=...; object=A, context=A)
extern const line_shape lsda;           // lsda=A
extern const line_shape pc;             // => pc=A (A+A)
extern const line_shape classInfo;      // classInfo=A
extern const line_shape callSite;       // call site (start=+A, len=N, landingPad=+A, actionValue=N)
extern const line_shape actionEntry;    // actionEntry=A
extern const line_shape typeEntry;      // encodingSize=N typeInfoPtrPtr=A typeInfoPtr=A
extern const line_shape uncaught;       // ===> uncaught (pc=A+A)
extern const line_shape reportFrame;    // at 0xFUNCTION+0xOFFSET (the report on stdout)
} // namespace shapes

} // namespace ormix_trace

#endif // ORMIX_TRACE_TRACE_LINES_H
