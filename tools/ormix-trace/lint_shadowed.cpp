// lint_shadowed.cpp - a catch clause that a catch-all ahead of it shadows.
//
// Rule (a note of `check --pedantic`, never a finding): an action chain
// whose records hold a catch-all (a null type entry) before a catch clause
// of a named type.  The personality walks a chain in order and stops at
// the first record that matches; a catch-all matches every exception, so
// no exception is ever caught through the clauses after it, and the code
// that handles them in the landing pad is dead.  A right nested `try` makes
// the same chain (the inner try's catch-all ahead of the outer try's
// clauses, both handled in the inner pad), and the table alone cannot tell
// the two apart: the note says what the chain does, and the IR verifier,
// which sees the pad's dispatch, says the same with --pedantic.
#include "binary_lints.h"
#include "tables.h"

namespace ormix_trace {

void shadowedClauseNotes(program_module &m, const table_listing &listing, std::vector<std::string> &notes) {
  for (const exception_table &table : listing.tables) {
    const std::string function = table.fragments.front().name;
    for (const action_chain &chain : table.chains) {
      bool afterCatchAll = false;
      for (const action_clause &clause : chain.clauses) {
        if (clause.typeInfoOffset <= 0)
          continue; // a cleanup, or a filter (a finding of its own)
        const type_slot *t = table.type(clause.typeInfoOffset);
        if (t == nullptr || !t->read)
          continue;
        if (t->catchAll) {
          afterCatchAll = true;
          continue;
        }
        if (!afterCatchAll)
          continue;
        notes.push_back(m.name + ": " + function + ": action chain " + std::to_string(chain.actionValue) +
                        ": catch clause " + t->text + " comes after a catch-all: the search stops at the "
                        "catch-all for every exception, so none is caught through this clause (a nested try's "
                        "inner catch-all ahead of the outer try's clauses makes the same chain)");
        break; // one note a chain
      }
    }
  }
}

} // namespace ormix_trace
