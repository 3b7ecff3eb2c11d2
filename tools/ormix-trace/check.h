// check.h - `ormix-trace check PROGRAM [MODULE...]`: a lint of a compiled
// program and the modules it loads, for mistakes of generated code that the
// library cannot see, or sees only when they break a run.
//
// The modules checked are the program, the MODULEs (loaded with dlopen),
// and every object they need (module_set.h) that names __ormix_personality
// (in its frames, or as an import).  A finding is a mistake that goes wrong
// in the program as it stands, or in the setting it names; each is one line,
// naming the module and the function or type, what will happen and the fix:
//   - every problem of `lsda --check` (tables.h), prefixed with the module;
//   - in a shared object, a catch clause whose type is local to it (no
//     symbol, a local one, or one it does not export): the object is built
//     to be loaded with others, and an exception of that name that another
//     module raises will not be caught there;
//   - a type name (the string's text) with more than one definition: in
//     several modules, not all as one definition (an exported weak symbol:
//     linkonce_odr), or in two copies in one module; the definitions are
//     looked for in every module that uses the library;
//   - a name that the program exports (the executable, or an object of its
//     global lookup scope before libc.so.6) and that libormix_support imports
//     from libc.so.6 (its own version needs, read from the library that the
//     program loads): the library would call the program's.
// A note is a rule of docs/codegen.md that costs only time where it is
// broken; `--pedantic` lists the notes, which never change the exit status:
//   - a function that names the personality without a landing pad: an FDE
//     without exception table, or a table none of whose call sites (in any
//     fragment of a split function) has a landing pad.  The unwinder calls
//     the personality for its frame in both phases, for nothing.  (LLVM
//     leaves such functions behind at -O2, where it deletes landing pads it
//     proves dead, and the library runs them right.)
#ifndef ORMIX_TRACE_CHECK_H
#define ORMIX_TRACE_CHECK_H

#include <string>
#include <vector>

#include "module_set.h"

namespace ormix_trace {

struct check_result {
  std::vector<std::string> findings; // whole lines, without the newline
  std::vector<std::string> notes;    // the same, for --pedantic
  size_t checked = 0;                // modules checked
  std::string error;                 // set when a module cannot be read
};

// The findings on a program's modules, opened already, in load order.
check_result checkModules(std::vector<program_module> &modules);

// check's C-library-name findings alone (the last kind above), for a run
// to warn before the program starts; none if libormix_support is not found.
std::vector<std::string> cLibraryNameFindings(std::vector<program_module> &modules);

// The command: the findings on stdout (with `pedantic`, then the notes,
// each after "note: "), then "N modules checked, M findings" (", K notes");
// 1 if there is any finding, 0 if none, 2 (and why, on stderr) if a module
// cannot be read or found.
// ROOT: where the libraries of a program of another machine are (loadModules).
int checkCommand(const std::string &program, const std::vector<std::string> &modules, bool pedantic,
                 const std::string &root = {});

} // namespace ormix_trace

#endif // ORMIX_TRACE_CHECK_H
