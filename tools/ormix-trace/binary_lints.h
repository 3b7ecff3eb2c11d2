// binary_lints.h - findings of `ormix-trace check` on what a function's
// compiled code and frames show, each kind in a file of its own with its
// rule stated there:
//   - lint_resume.cpp: a function under __ormix_personality that calls
//     _Unwind_Resume (LLVM's `resume` instruction);
//   - lint_cxx_types.cpp: a function under the C++ personality whose catch
//     clauses name this language's type names;
//   - lint_shadowed.cpp (a --pedantic note): a catch clause after a
//     catch-all in one action chain.
// Each appends whole lines ("MODULE: FUNCTION: ...") to `out` (`notes`).
#ifndef ORMIX_TRACE_BINARY_LINTS_H
#define ORMIX_TRACE_BINARY_LINTS_H

#include <string>
#include <vector>

#include "module_set.h"

namespace ormix_trace {

void resumeFindings(program_module &m, std::vector<std::string> &out);
void cxxTypeFindings(program_module &m, std::vector<std::string> &out);
struct table_listing;
void shadowedClauseNotes(program_module &m, const table_listing &listing, std::vector<std::string> &notes);

} // namespace ormix_trace

#endif // ORMIX_TRACE_BINARY_LINTS_H
