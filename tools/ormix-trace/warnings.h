// warnings.h - the mistakes of generated code that ormix-trace names while it
// reads a trace: those the library lets pass without a word.
//
// It reads the library's lines as the annotator parsed them (trace_event),
// in the order the program wrote them, and answers with whole lines, each
// beginning "ormix-trace: warning: ", to go after the line that showed the
// mistake.  The rules are written once, at the top of warnings.cpp.
#ifndef ORMIX_TRACE_WARNINGS_H
#define ORMIX_TRACE_WARNINGS_H

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ormix_trace {

// One line of the library's trace, as far as the warnings read it.
struct trace_event {
  enum kind_t {
    raise,           // __ormix_raise: ===> raise (...)
    entry,           // ===> entry (actions = ...): `actions` holds the words
    exceptionName,   // => exception name=TEXT
    frame,           // => pc=...: `function` is the frame's (its region start)
    typeEntry,       // encodingSize=... typeInfoPtr=ADDRESS: `module` holds it
    typeName,        // typeInfo=TEXT
    matched,         // matching action found
    handlerFound,    // => handler found
    handlerNotFound, // => handler not found
    landingPad,      // => jumping to landing pad
    resume,          // __ormix_reraise: ===> resume
    reraise,         // __ormix_reraise: ===> reraise
    uncaught,        // ===> uncaught (pc=START+OFFSET): `function` from START
    endOfStack,      // __ormix_uncaught_exception: end of stack
  };
  explicit trace_event(kind_t k) : kind(k) {}
  kind_t kind;
  unsigned actions = 0;  // entry: the _UA_ bits it lists
  uint64_t address = 0;  // frame, uncaught: the region start; typeEntry: the entry
  uint64_t offset = 0;   // uncaught: the offset from the region start
  std::string text;      // exceptionName, typeName: the name as the line has it
  std::string function;  // frame, uncaught: the region start's name (or its hex)
  std::string module;    // typeEntry: the module that holds the entry
};

class trace_warnings {
public:
  // The personality's action bits, as the entry line lists them.
  enum : unsigned { search = 1, cleanup = 2, handler = 4, forceUnwind = 8 };

  // One line of the trace; the warnings it gives are appended to `out`.
  void see(const trace_event &event, std::string &out);
  // The audit helper saw the library raise an exception whose type identity
  // is `type`: its name string, in `module` (empty if in none), reading
  // `text` there (empty if unreadable).  One per raise, in order.
  void raised(uint64_t type, std::string module, std::string text);
  // The program exited (not killed by a signal): what is still open.
  void exited(std::string &out);
  // A new process image: nothing of the old one is still on a stack.
  void reset();

private:
  // A landing pad entered for an exception that it does not finish.
  struct open_pad {
    std::string type;           // the exception's name
    std::string function;       // the pad's function
    std::string lost;           // the handler's function; empty: the report
    std::set<std::string> outer; // the functions its unwinding visited after it
    bool seen = false;          // the current search visited its function
    bool unwinding = false;     // entered in this unwinding, and no raise,
                                // resume or reraise line since
  };
  // A type-table entry a search call compared with the exception.
  struct compared {
    uint64_t address;
    std::string module, text;
    bool matched = false;
  };
  // The type identity of one raise, as the audit helper reported it.
  struct raised_type {
    uint64_t address;
    std::string module, text;
  };

  void frameVisited(const std::string &function);
  void searchPassed(const std::string &function);
  void abandoned(const open_pad &pad, std::string &out) const;
  void resumedBehind(const open_pad &pad, std::string &out) const;
  void seenByLibrary();
  void typeClauses(std::string &out);

  std::vector<open_pad> pads_; // in the order entered: the innermost last

  // The unwinding of the exception raised last.
  enum class phase { none, search, cleanup, forced } phase_ = phase::none;
  std::string type_;                  // its name
  std::vector<std::string> searched_; // the functions its search visited
  std::string handler_;               // where the search found a handler
  size_t at_ = 0;                     // phase 2: the frame's index in searched_
  bool atKnown_ = false;
  bool revisit_ = false;              // after a resume: the pad's frame again
  bool ended_ = false;                // after resume/reraise: names the pad ended
  bool fullStack_ = false;            // the last uncaught frame was the stack's end

  // The personality call being read.
  unsigned actions_ = 0;
  std::string function_;
  std::vector<compared> compared_;

  // Type identities, from the audit helper, and the one of this raise.
  std::deque<raised_type> raisedTypes_;
  bool raiseWaits_ = false;           // this raise has not taken its type yet
  raised_type raisedType_{0, {}, {}};
  std::set<std::pair<uint64_t, uint64_t>> typePairs_; // warned about already
};

} // namespace ormix_trace

#endif // ORMIX_TRACE_WARNINGS_H
