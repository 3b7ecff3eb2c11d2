// exception_table.h - the exception-table (LSDA) interpreter.
//
// Pure: it reads the table bytes, the frame's pc offset and the exception's
// type identity, writes the table part of the personality trace, and says
// what the frame holds for this exception.  It makes no unwinder call, so it
// runs on any byte array (see unittests/).
#ifndef ORMIX_EXCEPTION_TABLE_H
#define ORMIX_EXCEPTION_TABLE_H

#include <cstdint>

namespace ormix {

struct lsda_result {
  enum outcome_t {
    noCallSite, // no record with a landing pad covers the pc: keep unwinding
    noHandler,  // a landing pad covers the pc, but no clause catches
    handler,    // a landing pad covers the pc and one of its clauses catches
  } outcome;
  uintptr_t landingPad; // offset from the region start; 0 with noCallSite
};

// Looks `pcOffset` (the frame's ip minus one, minus the region start) up in
// the table at `lsda`, for an exception of identity `typeinfo`.
lsda_result scanExceptionTable(const uint8_t *lsda, uintptr_t pcOffset, uintptr_t typeinfo);

} // namespace ormix

#endif // ORMIX_EXCEPTION_TABLE_H
