// exception_table.cpp - walks one function's exception table.
//
// The table (LSDA) that compilers emit for table-driven unwinding, as read
// here; encodings are DW_EH_PE bytes (encoded_value.h):
//
//   +---------------------------+
//   | lpStartEncoding      u8   |  not omit (0xFF): an encoded landing-pad base
//   | [lpStart]                 |  follows; read past and ignored, because pads
//   |                           |  are always relative to the region start
//   | ttypeEncoding        u8   |  not omit: a type table exists and
//   | [classInfoOffset] uleb128 |  classInfo = (end of this uleb) + classInfoOffset
//   | callSiteEncoding     u8   |
//   | callSiteTableLength  uleb |  bytes of the call-site table
//   +---------------------------+  <- callSiteTableStart
//   | start       callSiteEnc   |  one record per covered range of code:
//   | length      callSiteEnc   |    [start, start + length) from the region start
//   | landingPad  callSiteEnc   |    pad offset from the region start, 0 for none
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
#include "exception_table.h"

#include <cstdio>

#include "encoded_value.h"
#include "trace.h"

namespace ormix {
namespace {

// Walks the action chain that starts at `actionEntry`; true when a clause
// catches `typeinfo`.
bool chainCatches(const uint8_t *actionEntry, uintptr_t classInfo, uint8_t ttypeEncoding,
                  uintptr_t typeinfo) {
  for (;;) {
    const intptr_t typeInfoOffset = static_cast<intptr_t>(readSLEB128(&actionEntry));
    // actionOffset counts from the start of its own field, where actionEntry
    // now stands; read it through a copy.
    const uint8_t *tempActionEntry = actionEntry;
    const intptr_t actionOffset = static_cast<intptr_t>(readSLEB128(&tempActionEntry));
    std::fprintf(stderr, "%s: typeInfoOffset=%p actionOffset=%p\n", kPersonality,
                 reinterpret_cast<void *>(typeInfoOffset), reinterpret_cast<void *>(actionOffset));
    if (typeInfoOffset < 0)
      fatal(kPersonality, "(typeInfoOffset >= 0) && \"Filter clauses are not supported\"");

    // Filter 0 marks a cleanup (LLVM ends the chain of every pad that has
    // both cleanup and catch clauses with one); it names no type entry.
    if (typeInfoOffset > 0) {
      const unsigned encodingSize = getEncodingSize(ttypeEncoding);
      const uint8_t *typeInfoPtrPtr = reinterpret_cast<const uint8_t *>(
          classInfo - encodingSize * static_cast<uintptr_t>(typeInfoOffset));
      const uintptr_t typeInfoPtr = readEncodedPointer(&typeInfoPtrPtr, ttypeEncoding);
      std::fprintf(stderr, "%s: encodingSize=%u typeInfoPtrPtr=%p typeInfoPtr=%p\n", kPersonality,
                   encodingSize, static_cast<const void *>(typeInfoPtrPtr),
                   reinterpret_cast<void *>(typeInfoPtr));
      std::fprintf(stderr, "%s: typeInfo=%s\n", kPersonality,
                   orNull(reinterpret_cast<const char *>(typeInfoPtr)));
      if (typeInfoPtr == 0 || typeInfoPtr == typeinfo) {
        std::fprintf(stderr, "%s: matching action found\n", kPersonality);
        return true;
      }
    }
    if (actionOffset == 0)
      return false;
    actionEntry += actionOffset;
  }
}

} // namespace

lsda_result scanExceptionTable(const uint8_t *lsda, uintptr_t pcOffset, uintptr_t typeinfo) {
  const uint8_t *p = lsda;

  const uint8_t lpStartEncoding = *p++;
  (void)readEncodedPointer(&p, lpStartEncoding);

  const uint8_t ttypeEncoding = *p++;
  uintptr_t classInfo = 0;
  if (ttypeEncoding != DW_EH_PE_omit) {
    const uintptr_t classInfoOffset = readULEB128(&p);
    classInfo = reinterpret_cast<uintptr_t>(p) + classInfoOffset;
    std::fprintf(stderr, "%s: classInfo=%p\n", kPersonality, reinterpret_cast<void *>(classInfo));
  }

  const uint8_t callSiteEncoding = *p++;
  const uint32_t callSiteTableLength = static_cast<uint32_t>(readULEB128(&p));
  const uint8_t *callSitePtr = p;
  const uint8_t *const callSiteTableEnd = p + callSiteTableLength;
  const uint8_t *const actionTableStart = callSiteTableEnd;

  // Records are written even past the pc: the trace shows every record up
  // to the one that decides, or all of them when none does.
  while (callSitePtr < callSiteTableEnd) {
    // start and landingPad are displacements from the region start, not
    // addresses: compilers store them with no relative mode.
    const uintptr_t start = readEncodedPointer(&callSitePtr, callSiteEncoding);
    const uintptr_t length = readEncodedPointer(&callSitePtr, callSiteEncoding);
    const uintptr_t landingPad = readEncodedPointer(&callSitePtr, callSiteEncoding);
    const uintptr_t actionValue = readULEB128(&callSitePtr);
    std::fprintf(stderr, "%s: call site (start=+%p, len=%d, landingPad=+%p, actionValue=%d)\n",
                 kPersonality, reinterpret_cast<void *>(start), static_cast<int>(length),
                 reinterpret_cast<void *>(landingPad), static_cast<int>(actionValue));
    if (landingPad == 0) {
      std::fprintf(stderr, "%s: no landing pad, skipping\n", kPersonality);
      continue;
    }
    // Half-open: pcOffset is already ip - 1, so a return address at exactly
    // start + length still falls inside.
    if (pcOffset < start || pcOffset >= start + length)
      continue;

    std::fprintf(stderr, "%s: => call site matches pc\n", kPersonality);
    bool exceptionMatched = false;
    if (actionValue != 0) {
      const uint8_t *actionEntry = actionTableStart + actionValue - 1;
      std::fprintf(stderr, "%s: actionEntry=%p\n", kPersonality,
                   static_cast<const void *>(actionEntry));
      exceptionMatched = chainCatches(actionEntry, classInfo, ttypeEncoding, typeinfo);
    }
    return {exceptionMatched ? lsda_result::handler : lsda_result::noHandler, landingPad};
  }
  return {lsda_result::noCallSite, 0};
}

} // namespace ormix
