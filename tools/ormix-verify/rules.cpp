// rules.cpp - every kind of finding, its rule stated once: what happens at
// run time, how to fix it, and where the guide (docs/codegen.md) shows it.
// The checks (pads.cpp, module.cpp) say only what they saw.
#include "verify.h"

namespace ormix_verify {

namespace {

// Turns a finding into the line that is shown, from a constant table of rules. A check supplies
// only the kind, the place and what it saw; ruleOf finds the table row for that kind, isNote reads
// the row's severity, and render joins the finding's own words to the row's texts. Nothing here
// changes after start-up, so the functions can be called in any order.
struct rule {
  // The member has the enum's own name, so `enum` must stay: inside this struct a plain `kind`
  // means the member once it is declared.
  enum kind kind;
  // True for a shape that a right program can have too; verifyModule drops such findings unless
  // pedantic is set.
  bool note;
  const char *runtime; // what happens at run time
  const char *fix;
  const char *section; // where the right code is shown: "docs/codegen.md, section 2"
};

// Rows are found by their kind, not by position, so they need not follow the enum's order. An
// enumerator added in verify.h needs a row here, or ruleOf gives it the first row's texts and
// severity. The runtime and fix texts are set into the middle of a line by render, so they start
// in lower case unless they open with a name, and have no final full stop.
const rule kRules[] = {
    {kind::padDropsException, false,
     "an exception that none of the pad's clauses names stops here although it is on its way to a handler in "
     "another frame, or uncaught: the program goes on as if it had been handled, that handler never runs and no "
     "report comes",
     "end every path that handles none of the pad's clauses with `call void @__ormix_reraise()`",
     "docs/codegen.md, sections 1 (\"Dispatch in the pad\") and 6"},
    {kind::comparesNotAClause, false,
     "the search never stops at this frame for that type, so the arm runs only when such an exception is on its "
     "way to another frame's handler (or uncaught), and takes it from there",
     "list the type among the pad's clauses (for a nested try, the clauses of every handler around the call, "
     "innermost first), or drop the arm",
     "docs/codegen.md, section 2"},
    {kind::resumeInstruction, false,
     "resume calls _Unwind_Resume behind the library's back: the trace has no \"===> resume\", the report loses "
     "its __ormix_reraise entry and ormix-trace warns of a dropped exception; in a pad without cleanup LLVM drops "
     "the resume, and the code runs into whatever follows the function (at -O2 a crash, at -O0 an abort in "
     "libgcc_s)",
     "end the pad with `call void @__ormix_reraise()` and `unreachable`", "docs/codegen.md, section 1"},
    {kind::filterClause, false,
     "the library does not take exception specifications: a search that reaches the filter ends the process with "
     "\"__ormix_personality fatal: (typeInfoOffset >= 0) && \"Filter clauses are not supported\"\"",
     "list catch clauses only (and `cleanup`), and check in the pad's code what the exception specification allows",
     "README.md, \"Exception tables\""},
    {kind::reraiseAfterRaise, false,
     "__ormix_reraise throws the exception in flight, which is the last one raised anywhere: when the callee has "
     "raised and caught one of its own, that one is thrown instead of the one this pad was entered for",
     "copy the 64-byte payload when the pad is entered and end with `__ormix_raise(&copy)`", "docs/codegen.md, sections 4 and 5"},
    {kind::payloadLayout, false,
     "the library copies 64 bytes and reads the name, file and message pointers at offsets 0, 8 and 32: a wrong "
     "field crashes the first trace line (in strlen) or prints garbage, a short record copies what lies after it",
     "pass a %ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] } (64 bytes, ormix_personality.h)",
     "docs/codegen.md, section 1 (\"Target and types\")"},
    {kind::nowType, false,
     "now is an int64_t in the library: this module reads and writes part of it, and the value it sees and "
     "leaves is wrong",
     "declare `@now = external global i64`", "docs/codegen.md, section 1 (\"Entry points\")"},
    {kind::cLibraryName, false,
     "libormix_support's own references to that name bind to this definition: the trace, the report and the fatal "
     "lines run the program's code instead (a crash or a lost trace at the first raise)",
     "mangle the name (the guide's `om.` prefix) or give it internal linkage", "docs/codegen.md, section 9"},
    {kind::typeNameLinkage, false,
     "each of these definitions is a type of its own at run time: a clause that names one does not catch an "
     "exception raised with another",
     "emit every type name as a linkonce_odr constant in a comdat of its own name, with default visibility", "docs/codegen.md, section 8"},
    {kind::shadowedClause, true,
     "the search stops at the catch-all for every exception, so this clause's arm never runs from this pad; that "
     "is right when the catch-all is an inner try's and this clause an outer try's",
     "put a try's catch-all after its other clauses", "docs/codegen.md, sections 1 (\"Clauses\") and 2"},
    {kind::padMissesLaterClause, true,
     "if that call is inside the try that catches this type, such an exception raised here never reaches its "
     "handler: a re-raise resumes in the caller, never at another pad of this function",
     "list in every pad the clauses of all the handlers around its call, innermost first", "docs/codegen.md, section 2"},
};

// Scans the table in order and returns a reference to the static row, which stays valid as long as
// the code is loaded.
const rule &ruleOf(enum kind k) {
  for (const rule &r : kRules)
    if (r.kind == k)
      return r;
  return kRules[0]; // every kind has its row
}

} // namespace

// Both the filter in verifyModule and the plugin's choice between note and warning go through
// here, so changing a row's flag changes both.
bool isNote(enum kind k) { return ruleOf(k).note; }

// Leaves out the severity and the module's name, which the caller puts in front. With function
// "f", an empty where and detail "x", the result is "f: x: RUNTIME; FIX (SECTION)".
std::string render(const finding &f) {
  const rule &r = ruleOf(f.kind);
  std::string out;
  // An empty part is dropped together with its ": ", so a finding without a function, such as
  // those of verifyProgram, does not begin with a stray separator.
  if (!f.function.empty())
    out += f.function + ": ";
  if (!f.where.empty())
    out += f.where + ": ";
  // The detail is added without a test for emptiness, so a check must always fill it in.
  out += f.detail + ": " + r.runtime + "; " + r.fix + " (" + r.section + ")";
  return out;
}

} // namespace ormix_verify
