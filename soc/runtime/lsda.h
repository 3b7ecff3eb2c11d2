// lsda.h - the layout of one function's exception table (LSDA), and the
// readers of its header and records.
//
// The table that compilers emit for table-driven unwinding, as read here;
// encodings are DW_EH_PE bytes (encoded_value.h):
//
//   +---------------------------+
//   | lpStartEncoding      u8   |  not omit (0xFF): an encoded landing-pad base
//   | [lpStart]                 |  follows, and pads are lpStart + landingPad;
//   |                           |  omitted: pads are region start + landingPad
//   | ttypeEncoding        u8   |  not omit: a type table exists and
//   | [classInfoOffset] uleb128 |  classInfo = (end of this uleb) + classInfoOffset
//   | callSiteEncoding     u8   |
//   | callSiteTableLength  uleb |  bytes of the call-site table
//   +---------------------------+  <- callSiteTableStart
//   | start       callSiteEnc   |  one record per covered range of code:
//   | length      callSiteEnc   |    [start, start + length) from the region start
//   | landingPad  callSiteEnc   |    pad offset from the pad base, 0 for none
//   | actionValue uleb128       |    0: no action; else 1 + offset into actions
//   | ...                       |
//   +---------------------------+  <- callSiteTableEnd == actionTableStart
//   | typeInfoOffset sleb128    |  action records, chained:
//   | actionOffset   sleb128    |    > 0 catch type #n, < 0 exception spec,
//   | ...                       |    == 0 cleanup; actionOffset is relative to
//   |                           |    its own field, 0 ends the chain
//   +---------------------------+
//   | ... type N .. type 1      |  type table, growing downward from classInfo:
//   +---------------------------+  <- classInfo   entry n at classInfo - n * size
//
// Type entries are type identities (the address of the type's name string,
// as a payload carries it in `typeinfo`); a null entry catches everything.
//
// A function that LLVM splits over several sections (basic-block sections,
// machine-function splitting) has one FDE, one header and one run of
// call-site records per fragment, all naming an lpStart, but one action and
// type table shared by the fragments; every header's callSiteTableLength
// runs up to that shared action table, so a fragment's "call-site table"
// also holds the headers and records of the fragments after it.
//
// Every reader takes a cursor (encoded_value.h) and reports what it cannot
// read there; where it computes an address from the table's numbers (an
// action record from an actionValue or actionOffset, a type entry below
// classInfo) it takes the bounds that address must lie in, and a cursor
// there fails with outOfBounds outside them.  The runtime passes kAnywhere.
//
// Everything here is pure and static inline: the personality's interpreter
// and the table dump of the tools read tables through the same code.
#ifndef ORMIX_LSDA_H
#define ORMIX_LSDA_H

#include <cstdint>

#include "encoded_value.h"

namespace ormix {

struct lsda_header {
  uint8_t lpStartEncoding;
  bool hasLpStart;            // lpStartEncoding is not omit
  uintptr_t lpStart;          // the pad base when hasLpStart (0 is a valid base)
  uint8_t ttypeEncoding;
  bool hasTypeTable;          // ttypeEncoding is not omit
  uintptr_t classInfo;        // end of the type table; 0 without one
  uint8_t callSiteEncoding;
  uint32_t callSiteTableLength;
  uintptr_t callSiteTableStart;
  uintptr_t callSiteTableEnd; // also actionTableStart
};

struct call_site_record {
  uintptr_t start;       // from the region start
  uintptr_t length;
  uintptr_t landingPad;  // from the pad base; 0 for none
  uintptr_t actionValue; // 0: no action; else 1 + offset into the action table
};

struct action_record {
  int64_t typeInfoOffset;      // > 0 type #n, 0 cleanup, < 0 filter
  int64_t actionOffset;        // from actionOffsetField; 0 ends the chain
  uintptr_t actionOffsetField; // where actionOffset starts
};

struct type_entry {
  unsigned encodingSize;
  uintptr_t typeInfoPtrPtr; // just past the entry, where the read left it
  uintptr_t typeInfoPtr;    // the type identity; 0 catches everything
};

// Reads the header at the cursor and leaves it at callSiteTableStart.  A
// call-site table that runs past the cursor's end is a read past the end.
static inline lsda_header readLsdaHeader(byte_cursor &c) {
  lsda_header h{};
  h.lpStartEncoding = readU8(c);
  h.hasLpStart = h.lpStartEncoding != DW_EH_PE_omit;
  // Read like any encoded value: a pcrel base of zero stays zero.
  h.lpStart = readEncodedPointer(c, h.lpStartEncoding);

  h.ttypeEncoding = readU8(c);
  h.hasTypeTable = h.ttypeEncoding != DW_EH_PE_omit;
  if (h.hasTypeTable) {
    const uint64_t classInfoOffset = readULEB128(c);
    // Counted from the end of the offset's own uleb128.
    h.classInfo = c.pos + classInfoOffset;
  }

  h.callSiteEncoding = readU8(c);
  h.callSiteTableLength = static_cast<uint32_t>(readULEB128(c));
  h.callSiteTableStart = c.pos;
  h.callSiteTableEnd = c.pos + h.callSiteTableLength;
  if (!stopped(c) && h.callSiteTableLength > c.end - c.pos)
    c.failure = read_failure::pastEnd;
  return h;
}

// Reads the record at the cursor and moves past it.  start, length and
// landingPad are displacements, not addresses: compilers store them with no
// relative mode.
static inline call_site_record readCallSite(byte_cursor &c, uint8_t callSiteEncoding) {
  call_site_record r;
  r.start = readEncodedPointer(c, callSiteEncoding);
  r.length = readEncodedPointer(c, callSiteEncoding);
  r.landingPad = readEncodedPointer(c, callSiteEncoding);
  r.actionValue = readULEB128(c);
  return r;
}

// Half-open and unsigned: the caller's pcOffset is already ip - 1, so a
// return address at exactly start + length still falls inside.
static inline bool callSiteCovers(const call_site_record &r, uintptr_t pcOffset) {
  return pcOffset >= r.start && pcOffset - r.start < r.length;
}

// A cursor at the action record at `at`, which must start within `actions`;
// reads through it end at actions.high.  Action records hold no pointers.
static inline byte_cursor actionCursor(uintptr_t at, const address_range &actions) {
  byte_cursor c = cursorAt(at, actions.high, address_range{0, 0});
  if (at < actions.low || at > actions.high)
    c.failure = read_failure::outOfBounds;
  return c;
}

// The first record of a call site's chain (actionValue > 0).
static inline byte_cursor firstAction(const lsda_header &h, uintptr_t actionValue,
                                      const address_range &actions) {
  return actionCursor(h.callSiteTableEnd + actionValue - 1, actions);
}

static inline action_record readActionRecord(byte_cursor &c) {
  action_record a;
  a.typeInfoOffset = readSLEB128(c);
  a.actionOffsetField = c.pos;
  a.actionOffset = readSLEB128(c);
  return a;
}

// Moves the cursor to the record after `a` in its chain; false at the end of
// the chain.  Look at the cursor's failure before: a stopped read leaves
// actionOffset 0.
static inline bool nextAction(byte_cursor &c, const action_record &a, const address_range &actions) {
  if (a.actionOffset == 0)
    return false;
  c = actionCursor(a.actionOffsetField + static_cast<uintptr_t>(a.actionOffset), actions);
  return true;
}

// A cursor at entry `typeInfoOffset` (one-based, > 0) of the type table,
// whose bytes must lie within `types`; indirect entries' slots within
// `slots`.  Without a type table the entry size is 0 and every entry reads
// as 0, a catch-all, from no bytes at all.
static inline byte_cursor typeEntryAt(const lsda_header &h, int64_t typeInfoOffset,
                                      const address_range &types, const address_range &slots) {
  byte_cursor c = cursorAt(0, types.high, slots);
  const unsigned size = getEncodingSize(c, h.ttypeEncoding);
  c.pos = h.classInfo - size * static_cast<uintptr_t>(typeInfoOffset);
  if (!stopped(c) && size != 0 && !holds(types, c.pos, size))
    c.failure = read_failure::outOfBounds;
  return c;
}

static inline type_entry readTypeEntry(byte_cursor &c, const lsda_header &h) {
  type_entry t;
  t.encodingSize = getEncodingSize(c, h.ttypeEncoding);
  t.typeInfoPtr = readEncodedPointer(c, h.ttypeEncoding);
  t.typeInfoPtrPtr = c.pos;
  return t;
}

} // namespace ormix

#endif // ORMIX_LSDA_H
