// exception_table.cpp - walks one function's exception table (lsda.h draws
// its layout) and writes the table part of the personality trace.
#include "exception_table.h"

#include <cstdlib>

#include "lsda.h"
#include "trace.h"

namespace ormix {
namespace {

// What the runtime does with a read the readers could not do.  It knows no
// table size and gives them no bounds, so such a read is one in an encoding
// they do not take (or one at the very top of the address space, where the
// load would fault): the process ends with abort(), without a line.  An
// overlong LEB128 reads on with its low 64 bits, as the runtime always read
// it.
void mustHaveRead(const byte_cursor &c) {
  if (stopped(c))
    std::abort();
}

void *asPointer(uintptr_t v) { return reinterpret_cast<void *>(v); }

// Walks the action chain that starts at `actionEntry`; true when a clause
// catches `typeinfo`.
bool chainCatches(const lsda_header &h, byte_cursor actionEntry, uintptr_t typeinfo) {
  // A well-formed chain visits each record once.  A malformed one that comes
  // back to a record it already visited would be walked forever, so compare
  // each record with a mark that moves to the current record after 1, 2, 4,
  // ... steps (Brent): any cycle meets the mark within twice its length.
  uintptr_t revisitMark = actionEntry.pos;
  unsigned stepsSinceMark = 0, markInterval = 1;
  for (;;) {
    const action_record a = readActionRecord(actionEntry);
    mustHaveRead(actionEntry);
    trace<line::actionRecord>(asPointer(static_cast<uintptr_t>(a.typeInfoOffset)),
                              asPointer(static_cast<uintptr_t>(a.actionOffset)));
    if (a.typeInfoOffset < 0)
      fatal<line::filterClause>();

    // Filter 0 marks a cleanup (LLVM ends the chain of every pad that has
    // both cleanup and catch clauses with one); it names no type entry.
    if (a.typeInfoOffset > 0) {
      byte_cursor entry = typeEntryAt(h, a.typeInfoOffset, kAnywhere, kAnywhere);
      const type_entry t = readTypeEntry(entry, h);
      mustHaveRead(entry);
      trace<line::typeEntry>(t.encodingSize, asPointer(t.typeInfoPtrPtr), asPointer(t.typeInfoPtr));
      trace<line::typeInfo>(reinterpret_cast<const char *>(t.typeInfoPtr));
      // Identity, not text: another string with the same name is another type.
      if (t.typeInfoPtr == 0 || t.typeInfoPtr == typeinfo) {
        trace<line::matchingAction>();
        return true;
      }
    }
    if (!nextAction(actionEntry, a, kAnywhere))
      return false;
    const uintptr_t nextEntry = actionEntry.pos;
    if (nextEntry == revisitMark)
      fatal<line::actionChainLoop>();
    if (++stepsSinceMark == markInterval) {
      revisitMark = nextEntry;
      markInterval *= 2;
      stepsSinceMark = 0;
    }
  }
}

} // namespace

lsda_result scanExceptionTable(const uint8_t *lsda, uintptr_t pcOffset, uintptr_t typeinfo) {
  byte_cursor c = unboundedCursor(lsda);
  const lsda_header h = readLsdaHeader(c);
  mustHaveRead(c);
  if (h.hasTypeTable)
    trace<line::classInfo>(asPointer(h.classInfo));

  // Records are written even past the pc: the trace shows every record up
  // to the one that decides, or all of them when none does.
  while (c.pos < h.callSiteTableEnd) {
    const call_site_record r = readCallSite(c, h.callSiteEncoding);
    mustHaveRead(c);
    // len and actionValue print as printf's %d of their low 32 bits.
    trace<line::callSite>(asPointer(r.start), static_cast<int>(r.length), asPointer(r.landingPad),
                          static_cast<int>(r.actionValue));
    if (r.landingPad == 0) {
      trace<line::noLandingPad>();
      // A table with an lpStart may be one fragment of a split function, whose
      // call-site table runs on into the next fragment's header (lsda.h).  LLVM
      // covers every throwing call of a fragment with a record of that
      // fragment, so the first covering record decides, with a pad or not.
      if (h.hasLpStart && callSiteCovers(r, pcOffset))
        return {lsda_result::coveredWithoutPad, 0, h.hasLpStart, h.lpStart};
      continue;
    }
    if (!callSiteCovers(r, pcOffset))
      continue;

    trace<line::callSiteMatches>();
    bool exceptionMatched = false;
    if (r.actionValue != 0) {
      const byte_cursor actionEntry = firstAction(h, r.actionValue, kAnywhere);
      trace<line::actionEntry>(asPointer(actionEntry.pos));
      exceptionMatched = chainCatches(h, actionEntry, typeinfo);
    }
    return {exceptionMatched ? lsda_result::handler : lsda_result::noHandler, r.landingPad,
            h.hasLpStart, h.lpStart};
  }
  return {lsda_result::noCallSite, 0, h.hasLpStart, h.lpStart};
}

} // namespace ormix
