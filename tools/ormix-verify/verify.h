// verify.h - the IR verifier of the exception contract: the checks that
// `ormix-trace check-ir` and the LLVM pass plugin `ormix-verify` run on the
// LLVM IR a compiler emits for libormix_support, before LLVM optimises it.
//
// Each kind of finding has its rule stated once, in rules.cpp: what is
// wrong, what happens at run time, how to fix it, and the section of
// docs/codegen.md that shows the right code.  A finding names the function,
// the landing pad or instruction (with its debug location when the IR has
// one) and what it saw; it is a warning, or with `pedantic` also a note for
// shapes that a right program can have too.
#ifndef ORMIX_VERIFY_VERIFY_H
#define ORMIX_VERIFY_VERIFY_H

#include <set>
#include <string>
#include <vector>

namespace llvm {
class Module;
} // namespace llvm

namespace ormix_verify {

enum class kind {
  padDropsException,    // a path out of a pad that neither handles nor re-raises
  comparesNotAClause,   // the dispatch compares with a type the pad does not list
  resumeInstruction,    // LLVM's resume under __ormix_personality
  filterClause,         // an exception specification, which the library aborts on
  reraiseAfterRaise,    // __ormix_reraise after a call that may raise and catch
  payloadLayout,        // the record given to __ormix_raise is not the header's
  nowType,              // `now` declared other than i64
  cLibraryName,         // a definition of a name the library takes from libc
  typeNameLinkage,      // a type name defined in several modules, not as one
  shadowedClause,       // note: a clause after a catch-all of the same pad
  padMissesLaterClause, // note: a pad without the clauses of a try that follows
};

struct finding {
  enum kind kind;
  std::string function; // empty for a module-level finding
  std::string where;    // the pad or the instruction, with its debug location
  std::string detail;   // what was seen
};

// The rule's severity: notes only with `pedantic`.
bool isNote(enum kind k);

// "FUNCTION: WHERE: DETAIL: what happens; the fix (docs/codegen.md, section N)",
// without the severity, which each front end shows in its own way.
std::string render(const finding &f);

struct options {
  bool pedantic = false;
  // The names libormix_support takes from the C library (libraryNames()); a
  // program must not define them.  Empty: that check is not run.
  std::set<std::string> cNames;
};

// The findings on one module, in the order of its functions.
std::vector<finding> verifyModule(const llvm::Module &m, const options &o);

// The findings that need all the modules of a program: type names.
// `names` are the modules' names, as the findings show them.
std::vector<finding> verifyProgram(const std::vector<const llvm::Module *> &modules,
                                   const std::vector<std::string> &names);

// The undefined dynamic symbols of the library at `path` that its version
// needs take from libc.so.6.  False, with why in `error`, if it cannot be read.
bool libraryNames(const std::string &path, std::set<std::string> &names, std::string &error);

// Where libormix_support is for a verifier whose binary is in `dir`: the
// first of the candidates (the installed layout, then the build tree's)
// that exists, or "" if none does.
std::string findLibrary(const std::string &dir);

} // namespace ormix_verify

#endif // ORMIX_VERIFY_VERIFY_H
