// exception_table.h - the exception-table (LSDA) interpreter.
//
// Pure: it reads the table bytes, the frame's pc offset and the exception's
// type identity, writes the table part of the personality trace, and says
// what the frame holds for this exception.  It makes no unwinder call, so it
// runs on any byte array (see unittests/ and fuzz/).  The table layout is
// drawn in lsda.h.
#ifndef ORMIX_EXCEPTION_TABLE_H
#define ORMIX_EXCEPTION_TABLE_H

#include <cstdint>

namespace ormix {

struct lsda_result {
  enum outcome_t {
    noCallSite,        // no record decides the pc: keep unwinding
    coveredWithoutPad, // with an lpStart, a record without landing pad covers
                       // the pc and decides: nothing here, keep unwinding
    noHandler,         // a landing pad covers the pc, but no clause catches
    handler,           // a landing pad covers the pc and one of its clauses catches
  } outcome;
  uintptr_t landingPad; // as the record stores it; 0 without one
  bool hasLpStart;      // the table names its own pad base...
  uintptr_t lpStart;    // ...this one, instead of the region start
};

// Looks `pcOffset` (the frame's ip minus one, minus the region start) up in
// the table at `lsda`, for an exception of identity `typeinfo`.
lsda_result scanExceptionTable(const uint8_t *lsda, uintptr_t pcOffset, uintptr_t typeinfo);

// Where the decided record's landing pad is, for a frame whose region
// starts at `funcStart`.
inline uintptr_t landingPadAddress(const lsda_result &found, uintptr_t funcStart) {
  return (found.hasLpStart ? found.lpStart : funcStart) + found.landingPad;
}

} // namespace ormix

#endif // ORMIX_EXCEPTION_TABLE_H
