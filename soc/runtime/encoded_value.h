// encoded_value.h - readers for the numbers of an exception table.
//
// Exception tables store their numbers as DWARF LEB128 values and as
// DW_EH_PE-encoded pointers.  An encoding byte is
//
//     bit 7      0x80  indirect: the value is the address of the real value
//     bits 4..6  0x70  what the value is relative to (none or pcrel here)
//     bits 0..3  0x0F  the format of the stored value
//
// and 0xFF means the value is omitted.  Every reader takes a cursor (the
// address of a pointer to the next unread byte) and moves it past what it
// read.  Tables are byte-packed, so fixed-width values are read through
// memcpy at any alignment.  An encoding this library does not support ends
// the process with abort(): there is no way to carry on with a table that
// cannot be read.
//
// Everything here is static inline, so each includer gets its own
// file-local copy and nothing is exported.
#ifndef ORMIX_ENCODED_VALUE_H
#define ORMIX_ENCODED_VALUE_H

#include <cstdint>
#include <cstdlib>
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

template <typename T>
static inline T loadUnaligned(const uint8_t *p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Unsigned LEB128: seven bits a byte, least significant group first, bit 7
// set on every byte but the last.  Padded encodings may run past ten bytes;
// groups beyond bit 63 contribute nothing (a shift by 64 or more would be
// undefined), but the cursor still moves past the whole number.
static inline uintptr_t readULEB128(const uint8_t **data) {
  const uint8_t *p = *data;
  uintptr_t result = 0;
  unsigned shift = 0;
  uint8_t byte;
  do {
    byte = *p++;
    if (shift < 64) {
      result |= static_cast<uintptr_t>(byte & 0x7F) << shift;
      shift += 7;
    }
  } while (byte & 0x80);
  *data = p;
  return result;
}

// Signed LEB128: as above, then sign-extended from bit 6 of the last byte
// when the number did not already fill all 64 bits.
static inline uintptr_t readSLEB128(const uint8_t **data) {
  const uint8_t *p = *data;
  uintptr_t result = 0;
  unsigned shift = 0;
  uint8_t byte;
  do {
    byte = *p++;
    if (shift < 64) {
      result |= static_cast<uintptr_t>(byte & 0x7F) << shift;
      shift += 7;
    }
  } while (byte & 0x80);
  if ((byte & 0x40) && shift < 64)
    result |= ~static_cast<uintptr_t>(0) << shift;
  *data = p;
  return result;
}

// Size of one fixed-width value of `Encoding`, the stride of the type table.
// Only the format bits count; LEB128 formats have no fixed size.
static inline unsigned getEncodingSize(uint8_t Encoding) {
  if (Encoding == DW_EH_PE_omit)
    return 0;
  switch (Encoding & DW_EH_PE_formatMask) {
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
    std::abort();
  }
}

// True when getEncodingSize answers for `encoding` instead of aborting: the
// encodings a type table can use.  For tools that inspect a table before
// handing it to the readers.
static inline bool hasFixedSize(uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return true;
  switch (encoding & DW_EH_PE_formatMask) {
  case DW_EH_PE_absptr:
  case DW_EH_PE_udata2:
  case DW_EH_PE_udata4:
  case DW_EH_PE_udata8:
  case DW_EH_PE_sdata2:
  case DW_EH_PE_sdata4:
  case DW_EH_PE_sdata8:
    return true;
  default:
    return false;
  }
}

// True when readEncodedPointer reads `encoding` instead of aborting: omit, or
// a known format (fixed-size or LEB128), absolute or pcrel, direct or
// indirect.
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
// the indirection.
static inline uintptr_t readEncodedPointer(const uint8_t **data, uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return 0;
  const uint8_t *p = *data;
  const uintptr_t valueStart = reinterpret_cast<uintptr_t>(p);
  uintptr_t result;
  switch (encoding & DW_EH_PE_formatMask) {
  case DW_EH_PE_absptr:
  case DW_EH_PE_udata8:
  case DW_EH_PE_sdata8:
    result = loadUnaligned<uint64_t>(p);
    p += 8;
    break;
  case DW_EH_PE_uleb128:
    result = readULEB128(&p);
    break;
  case DW_EH_PE_sleb128:
    result = readSLEB128(&p);
    break;
  case DW_EH_PE_udata2:
    result = loadUnaligned<uint16_t>(p);
    p += 2;
    break;
  case DW_EH_PE_sdata2:
    result = static_cast<uintptr_t>(static_cast<intptr_t>(loadUnaligned<int16_t>(p)));
    p += 2;
    break;
  case DW_EH_PE_udata4:
    result = loadUnaligned<uint32_t>(p);
    p += 4;
    break;
  case DW_EH_PE_sdata4:
    result = static_cast<uintptr_t>(static_cast<intptr_t>(loadUnaligned<int32_t>(p)));
    p += 4;
    break;
  default:
    std::abort();
  }
  const uint8_t relative = encoding & DW_EH_PE_relativeMask;
  if (relative != 0 && relative != DW_EH_PE_pcrel)
    std::abort();
  // A zero value stays zero: compilers store a catch-all type entry as a
  // plain 0 even under pcrel and indirect encodings.
  if (result != 0) {
    if (relative == DW_EH_PE_pcrel)
      result += valueStart;
    if (encoding & DW_EH_PE_indirect)
      result = loadUnaligned<uintptr_t>(reinterpret_cast<const uint8_t *>(result));
  }
  *data = p;
  return result;
}

} // namespace ormix

#endif // ORMIX_ENCODED_VALUE_H
