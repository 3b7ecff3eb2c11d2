// exception_table.cpp - walks one function's exception table (lsda.h draws
// its layout) and writes the table part of the personality trace.
#include "exception_table.h"

#include "lsda.h"
#include "trace.h"

namespace ormix {
namespace {

// Walks the action chain that starts at `actionEntry`; true when a clause
// catches `typeinfo`.
bool chainCatches(const lsda_header &h, const uint8_t *actionEntry, uintptr_t typeinfo) {
  // A well-formed chain visits each record once.  A malformed one that comes
  // back to a record it already visited would be walked forever, so compare
  // each record with a mark that moves to the current record after 1, 2, 4,
  // ... steps (Brent): any cycle meets the mark within twice its length.
  const uint8_t *revisitMark = actionEntry;
  unsigned stepsSinceMark = 0, markInterval = 1;
  for (;;) {
    const action_record a = readActionRecord(actionEntry);
    trace<line::actionRecord>(reinterpret_cast<void *>(a.typeInfoOffset),
                              reinterpret_cast<void *>(a.actionOffset));
    if (a.typeInfoOffset < 0)
      fatal<line::filterClause>();

    // Filter 0 marks a cleanup (LLVM ends the chain of every pad that has
    // both cleanup and catch clauses with one); it names no type entry.
    if (a.typeInfoOffset > 0) {
      const type_entry t = readTypeEntry(h, a.typeInfoOffset);
      trace<line::typeEntry>(t.encodingSize, t.typeInfoPtrPtr,
                             reinterpret_cast<void *>(t.typeInfoPtr));
      trace<line::typeInfo>(reinterpret_cast<const char *>(t.typeInfoPtr));
      // Identity, not text: another string with the same name is another type.
      if (t.typeInfoPtr == 0 || t.typeInfoPtr == typeinfo) {
        trace<line::matchingAction>();
        return true;
      }
    }
    const uint8_t *nextEntry = nextAction(a);
    if (nextEntry == nullptr)
      return false;
    if (nextEntry == revisitMark)
      fatal<line::actionChainLoop>();
    if (++stepsSinceMark == markInterval) {
      revisitMark = nextEntry;
      markInterval *= 2;
      stepsSinceMark = 0;
    }
    actionEntry = nextEntry;
  }
}

} // namespace

lsda_result scanExceptionTable(const uint8_t *lsda, uintptr_t pcOffset, uintptr_t typeinfo) {
  const lsda_header h = readLsdaHeader(lsda);
  if (h.hasTypeTable)
    trace<line::classInfo>(reinterpret_cast<void *>(h.classInfo));

  const lsda_result none{lsda_result::noCallSite, 0, h.hasLpStart, h.lpStart};
  // Records are written even past the pc: the trace shows every record up
  // to the one that decides, or all of them when none does.
  const uint8_t *callSitePtr = h.callSiteTableStart;
  while (callSitePtr < h.callSiteTableEnd) {
    const call_site_record r = readCallSite(&callSitePtr, h.callSiteEncoding);
    // len and actionValue print as printf's %d of their low 32 bits.
    trace<line::callSite>(reinterpret_cast<void *>(r.start), static_cast<int>(r.length),
                          reinterpret_cast<void *>(r.landingPad), static_cast<int>(r.actionValue));
    if (r.landingPad == 0) {
      trace<line::noLandingPad>();
      // A table with an lpStart may be one fragment of a split function, whose
      // call-site table runs on into the next fragment's header (lsda.h).  LLVM
      // covers every throwing call of a fragment with a record of that
      // fragment, so the first covering record decides, with a pad or not.
      if (h.hasLpStart && callSiteCovers(r, pcOffset))
        return none;
      continue;
    }
    if (!callSiteCovers(r, pcOffset))
      continue;

    trace<line::callSiteMatches>();
    bool exceptionMatched = false;
    if (r.actionValue != 0) {
      const uint8_t *actionEntry = firstAction(h, r.actionValue);
      trace<line::actionEntry>(actionEntry);
      exceptionMatched = chainCatches(h, actionEntry, typeinfo);
    }
    return {exceptionMatched ? lsda_result::handler : lsda_result::noHandler, r.landingPad,
            h.hasLpStart, h.lpStart};
  }
  return none;
}

} // namespace ormix
