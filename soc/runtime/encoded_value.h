// encoded_value.h - readers for the numbers of an exception table.
//
// Exception tables store their numbers as DWARF LEB128 values and as
// DW_EH_PE-encoded pointers.  An encoding byte is
//
//     bit 7      0x80  indirect: the value is the address of the real value
//     bits 4..6  0x70  what the value is relative to (none or pcrel here)
//     bits 0..3  0x0F  the format of the stored value
//
// and 0xFF means the value is omitted.  Tables are byte-packed, so
// fixed-width values are read through memcpy at any alignment.
//
// Readers report, callers decide.  Every reader reads through a cursor
// (byte_cursor): the address of the next unread byte, the end of the bytes
// it may read, the range that the slot of an indirect value must lie in, and
// a failure code.  A reader moves the position past what it read.  One that
// cannot read (an encoding these readers do not take, a value running past
// the end, an address outside the bounds it was given) records why in
// `failure`, returns 0 and leaves the cursor stopped: every later read on it
// returns 0 and moves nothing, so a caller may read a whole record and look
// once.  An overlong LEB128 (one whose value does not fit 64 bits) is
// reported too, but does not stop the cursor: the reader returns the low 64
// bits and moves past the number, for a caller that takes it so.  What a
// failure means is for the caller: the runtime, which knows no table size
// and reads with an unbounded cursor, aborts on an encoding it cannot read;
// a tool reads with the section's bounds and reports the problem.
//
// Positions and the addresses that values compute are uintptr_t, checked
// against the bounds before anything is read through them: an untrusted
// offset never makes an out-of-range pointer.
//
// Everything here is static inline, so each includer gets its own
// file-local copy and nothing is exported.
#ifndef ORMIX_ENCODED_VALUE_H
#define ORMIX_ENCODED_VALUE_H

#include <cstdint>
#include <cstring>

namespace ormix {

enum : uint8_t {
  DW_EH_PE_absptr = 0x00,
  DW_EH_PE_uleb128 = 0x01,
  DW_EH_PE_udata2 = 0x02,
  DW_EH_PE_udata4 = 0x03,
  DW_EH_PE_udata8 = 0x04,
  DW_EH_PE_sleb128 = 0x09,
  DW_EH_PE_sdata2 = 0x0A,
  DW_EH_PE_sdata4 = 0x0B,
  DW_EH_PE_sdata8 = 0x0C,

  DW_EH_PE_pcrel = 0x10,
  DW_EH_PE_textrel = 0x20,
  DW_EH_PE_datarel = 0x30,
  DW_EH_PE_funcrel = 0x40,
  DW_EH_PE_aligned = 0x50,

  DW_EH_PE_indirect = 0x80,
  DW_EH_PE_omit = 0xFF,

  DW_EH_PE_formatMask = 0x0F,
  DW_EH_PE_relativeMask = 0x70,
};

enum class read_failure : uint8_t {
  none,
  overlongLeb,         // a LEB128 whose value does not fit 64 bits: reading goes on
  // The rest stop the cursor.
  unsupportedEncoding, // a format or relative mode these readers do not take
  pastEnd,             // the value runs past the end of the bytes
  outOfBounds,         // a record or entry the table points to lies outside its bounds
  slotOutOfBounds,     // the slot of an indirect value lies outside the slot range
};

// The addresses [low, high).
struct address_range {
  uintptr_t low, high;
};

// The runtime's bounds: all of memory.
constexpr address_range kAnywhere = {0, UINTPTR_MAX};

// [at, at + size) lies within `r`, computed without overflow.
static inline bool holds(const address_range &r, uintptr_t at, uintptr_t size) {
  return at >= r.low && at <= r.high && size <= r.high - at;
}

struct byte_cursor {
  uintptr_t pos;        // the next byte to read
  uintptr_t end;        // one past the last byte it may read
  address_range slots;  // where an indirect value's slot may lie
  read_failure failure; // none, overlongLeb, or why it stopped
};

static inline byte_cursor cursorAt(uintptr_t pos, uintptr_t end, address_range slots) {
  return {pos, end, slots, read_failure::none};
}

// A cursor with no end and no bounds on slots, for a caller that knows no
// table size.
static inline byte_cursor unboundedCursor(const void *p) {
  return cursorAt(reinterpret_cast<uintptr_t>(p), UINTPTR_MAX, kAnywhere);
}

static inline bool stopped(const byte_cursor &c) { return c.failure > read_failure::overlongLeb; }

static inline const uint8_t *bytesAt(uintptr_t address) { return reinterpret_cast<const uint8_t *>(address); }

template <typename T>
static inline T loadUnaligned(uintptr_t address) {
  T value;
  std::memcpy(&value, bytesAt(address), sizeof value);
  return value;
}

static inline uint8_t readU8(byte_cursor &c) {
  if (stopped(c))
    return 0;
  if (c.pos >= c.end) {
    c.failure = read_failure::pastEnd;
    return 0;
  }
  return *bytesAt(c.pos++);
}

template <typename T>
static inline T readFixed(byte_cursor &c) {
  if (stopped(c))
    return 0;
  if (c.pos > c.end || c.end - c.pos < sizeof(T)) {
    c.failure = read_failure::pastEnd;
    return 0;
  }
  const T value = loadUnaligned<T>(c.pos);
  c.pos += sizeof(T);
  return value;
}

// The groups of one LEB128 number: seven bits a byte, least significant
// group first, bit 7 set on every byte but the last.  The groups up to bit
// 63 make `low`; `top` is the group at bit 63, and `aboveOr` and `aboveAnd`
// combine the groups after it, which contribute no bits (a shift by 64 or
// more would be undefined), though the cursor moves past the whole number.
struct leb_groups {
  uint64_t low = 0;
  unsigned shift = 0;     // 7 times the groups read, up to 70
  uint8_t last = 0;       // the last byte
  uint8_t top = 0;        // 0 when the number has fewer than ten groups
  uint8_t aboveOr = 0;    // 0 when there are none past the tenth
  uint8_t aboveAnd = 0x7F;
};

static inline bool readLebGroups(byte_cursor &c, leb_groups &g) {
  if (stopped(c))
    return false;
  uintptr_t p = c.pos;
  uint8_t byte;
  do {
    if (p >= c.end) {
      c.failure = read_failure::pastEnd;
      return false;
    }
    byte = *bytesAt(p++);
    const uint8_t group = byte & 0x7F;
    if (g.shift < 63) {
      g.low |= static_cast<uint64_t>(group) << g.shift;
      g.shift += 7;
    } else if (g.shift == 63) {
      g.low |= static_cast<uint64_t>(group) << 63;
      g.top = group;
      g.shift += 7;
    } else {
      g.aboveOr |= group;
      g.aboveAnd &= group;
    }
  } while (byte & 0x80);
  g.last = byte;
  c.pos = p;
  return true;
}

// Unsigned LEB128.  Padded encodings may run past ten bytes, their extra
// groups zero.  A value of 2^64 or more is overlong: its low 64 bits are
// returned.
static inline uint64_t readULEB128(byte_cursor &c) {
  // Most numbers of a table are one byte.
  if (!stopped(c) && c.pos < c.end && !(*bytesAt(c.pos) & 0x80))
    return *bytesAt(c.pos++);
  leb_groups g;
  if (!readLebGroups(c, g))
    return 0;
  // Bit 63 is the lowest bit of the group at bit 63; every bit above is 0.
  if (g.top > 1 || g.aboveOr != 0)
    c.failure = read_failure::overlongLeb;
  return g.low;
}

// Signed LEB128: as above, then sign-extended from bit 6 of the last byte
// when the number did not already fill all 64 bits.  Padded encodings
// repeat the sign in their extra groups (0x7F or 0); a value outside the
// int64_t range is overlong, and its low 64 bits are returned.
static inline int64_t readSLEB128(byte_cursor &c) {
  if (!stopped(c) && c.pos < c.end && !(*bytesAt(c.pos) & 0x80)) {
    // Bit 6 is the sign.
    const uint8_t byte = *bytesAt(c.pos++);
    return static_cast<int64_t>(byte & 0x3F) - static_cast<int64_t>(byte & 0x40);
  }
  leb_groups g;
  if (!readLebGroups(c, g))
    return 0;
  uint64_t result = g.low;
  if (g.shift < 64) {
    if (g.last & 0x40)
      result |= ~static_cast<uint64_t>(0) << g.shift;
  } else if (!(g.top == 0 && g.aboveOr == 0) && !(g.top == 0x7F && g.aboveAnd == 0x7F)) {
    // From bit 63 upward every bit is the sign.
    c.failure = read_failure::overlongLeb;
  }
  return static_cast<int64_t>(result);
}

// Size of one fixed-width value of `encoding`, the stride of the type table.
// Only the format bits count; LEB128 formats have no fixed size, and for
// them, as for a format that does not exist, the cursor fails with
// unsupportedEncoding.
static inline unsigned getEncodingSize(byte_cursor &c, uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return 0;
  switch (encoding & DW_EH_PE_formatMask) {
  case DW_EH_PE_absptr:
  case DW_EH_PE_udata8:
  case DW_EH_PE_sdata8:
    return 8;
  case DW_EH_PE_udata2:
  case DW_EH_PE_sdata2:
    return 2;
  case DW_EH_PE_udata4:
  case DW_EH_PE_sdata4:
    return 4;
  default:
    if (!stopped(c))
      c.failure = read_failure::unsupportedEncoding;
    return 0;
  }
}

// True when getEncodingSize answers for `encoding` without a failure: the
// encodings a type table can use.  For tools that name a table's problem.
static inline bool hasFixedSize(uint8_t encoding) {
  byte_cursor c = cursorAt(0, 0, address_range{0, 0});
  getEncodingSize(c, encoding);
  return !stopped(c);
}

// True when readEncodedPointer takes `encoding`: omit, or a known format
// (fixed-size or LEB128), absolute or pcrel, direct or indirect.
static inline bool isSupportedEncoding(uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return true;
  const uint8_t relative = encoding & DW_EH_PE_relativeMask;
  if (relative != 0 && relative != DW_EH_PE_pcrel)
    return false;
  const uint8_t format = encoding & DW_EH_PE_formatMask;
  return format == DW_EH_PE_uleb128 || format == DW_EH_PE_sleb128 || hasFixedSize(encoding);
}

// Decodes one pointer in `encoding`: the format first, then the base, then
// the indirection, whose 8-byte slot must lie in the cursor's slot range.
static inline uintptr_t readEncodedPointer(byte_cursor &c, uint8_t encoding) {
  if (encoding == DW_EH_PE_omit || stopped(c))
    return 0;
  const uint8_t relative = encoding & DW_EH_PE_relativeMask;
  if (relative != 0 && relative != DW_EH_PE_pcrel) {
    c.failure = read_failure::unsupportedEncoding;
    return 0;
  }
  const uintptr_t valueStart = c.pos;
  uintptr_t result;
  switch (encoding & DW_EH_PE_formatMask) {
  case DW_EH_PE_absptr:
  case DW_EH_PE_udata8:
  case DW_EH_PE_sdata8:
    result = readFixed<uint64_t>(c);
    break;
  case DW_EH_PE_uleb128:
    result = readULEB128(c);
    break;
  case DW_EH_PE_sleb128:
    result = static_cast<uintptr_t>(readSLEB128(c));
    break;
  case DW_EH_PE_udata2:
    result = readFixed<uint16_t>(c);
    break;
  case DW_EH_PE_sdata2:
    result = static_cast<uintptr_t>(static_cast<intptr_t>(readFixed<int16_t>(c)));
    break;
  case DW_EH_PE_udata4:
    result = readFixed<uint32_t>(c);
    break;
  case DW_EH_PE_sdata4:
    result = static_cast<uintptr_t>(static_cast<intptr_t>(readFixed<int32_t>(c)));
    break;
  default:
    c.failure = read_failure::unsupportedEncoding;
    return 0;
  }
  // A zero value stays zero: compilers store a catch-all type entry as a
  // plain 0 even under pcrel and indirect encodings.
  if (result == 0 || stopped(c))
    return 0;
  if (relative == DW_EH_PE_pcrel)
    result += valueStart;
  if (encoding & DW_EH_PE_indirect) {
    if (!holds(c.slots, result, sizeof(uintptr_t))) {
      c.failure = read_failure::slotOutOfBounds;
      return 0;
    }
    result = loadUnaligned<uintptr_t>(result);
  }
  return result;
}

} // namespace ormix

#endif // ORMIX_ENCODED_VALUE_H
