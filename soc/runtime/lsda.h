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
  uintptr_t classInfoOffset;
  uintptr_t classInfo;        // end of the type table; 0 without one
  uint8_t callSiteEncoding;
  uint32_t callSiteTableLength;
  const uint8_t *callSiteTableStart;
  const uint8_t *callSiteTableEnd; // also actionTableStart
};

struct call_site_record {
  uintptr_t start;       // from the region start
  uintptr_t length;
  uintptr_t landingPad;  // from the pad base; 0 for none
  uintptr_t actionValue; // 0: no action; else 1 + offset into the action table
};

struct action_record {
  intptr_t typeInfoOffset;            // > 0 type #n, 0 cleanup, < 0 filter
  intptr_t actionOffset;              // from actionOffsetField; 0 ends the chain
  const uint8_t *actionOffsetField;   // where actionOffset starts
};

struct type_entry {
  unsigned encodingSize;
  const uint8_t *typeInfoPtrPtr; // just past the entry, where the read left it
  uintptr_t typeInfoPtr;         // the type identity; 0 catches everything
};

static inline lsda_header readLsdaHeader(const uint8_t *lsda) {
  lsda_header h{};
  const uint8_t *p = lsda;
  h.lpStartEncoding = *p++;
  h.hasLpStart = h.lpStartEncoding != DW_EH_PE_omit;
  // Read like any encoded value: a pcrel base of zero stays zero.
  h.lpStart = readEncodedPointer(&p, h.lpStartEncoding);

  h.ttypeEncoding = *p++;
  h.hasTypeTable = h.ttypeEncoding != DW_EH_PE_omit;
  if (h.hasTypeTable) {
    h.classInfoOffset = readULEB128(&p);
    // Counted from the end of the offset's own uleb128.
    h.classInfo = reinterpret_cast<uintptr_t>(p) + h.classInfoOffset;
  }

  h.callSiteEncoding = *p++;
  h.callSiteTableLength = static_cast<uint32_t>(readULEB128(&p));
  h.callSiteTableStart = p;
  h.callSiteTableEnd = p + h.callSiteTableLength;
  return h;
}

// Reads the record at *cursor and moves the cursor past it.  start, length
// and landingPad are displacements, not addresses: compilers store them
// with no relative mode.
static inline call_site_record readCallSite(const uint8_t **cursor, uint8_t callSiteEncoding) {
  call_site_record r;
  r.start = readEncodedPointer(cursor, callSiteEncoding);
  r.length = readEncodedPointer(cursor, callSiteEncoding);
  r.landingPad = readEncodedPointer(cursor, callSiteEncoding);
  r.actionValue = readULEB128(cursor);
  return r;
}

// Half-open and unsigned: the caller's pcOffset is already ip - 1, so a
// return address at exactly start + length still falls inside.
static inline bool callSiteCovers(const call_site_record &r, uintptr_t pcOffset) {
  return pcOffset >= r.start && pcOffset - r.start < r.length;
}

// The first record of a call site's chain.
static inline const uint8_t *firstAction(const lsda_header &h, uintptr_t actionValue) {
  return h.callSiteTableEnd + actionValue - 1;
}

static inline action_record readActionRecord(const uint8_t *actionEntry) {
  action_record a;
  a.typeInfoOffset = static_cast<intptr_t>(readSLEB128(&actionEntry));
  a.actionOffsetField = actionEntry;
  a.actionOffset = static_cast<intptr_t>(readSLEB128(&actionEntry));
  return a;
}

// The next record of the chain, or null at its end.
static inline const uint8_t *nextAction(const action_record &a) {
  return a.actionOffset == 0 ? nullptr : a.actionOffsetField + a.actionOffset;
}

// Entry `typeInfoOffset` (one-based, > 0) of the type table.  Without a type
// table the entry size is 0 and every entry reads as 0, a catch-all.
static inline type_entry readTypeEntry(const lsda_header &h, intptr_t typeInfoOffset) {
  type_entry t;
  t.encodingSize = getEncodingSize(h.ttypeEncoding);
  t.typeInfoPtrPtr = reinterpret_cast<const uint8_t *>(
      h.classInfo - t.encodingSize * static_cast<uintptr_t>(typeInfoOffset));
  t.typeInfoPtr = readEncodedPointer(&t.typeInfoPtrPtr, h.ttypeEncoding);
  return t;
}

} // namespace ormix

#endif // ORMIX_LSDA_H
