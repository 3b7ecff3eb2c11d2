// warnings.cpp - the mistakes ormix-trace names, read off the trace.
//
// 1. An exception left in a landing pad.  A pad entered for an exception it
//    does not finish (a cleanup-phase call without `handler`, or forced
//    unwinding) is open until the trace shows what became of it:
//
//    ended      `===> resume` or `===> reraise`, and the next personality
//               call is in the pad's function (the unwinding goes on from
//               there, or a new search starts there);
//    replaced   a later search passes the pad's function: it visits the
//               function and goes on outward, or finds no handler at all;
//               or it visits the function and finds its handler there.  A
//               raise from the pad, or from what it calls, took its place
//               (one exception at a time): the frame is unwound, or a
//               handler of the pad's own function took the new exception
//               and the function goes on without the old one;
//    abandoned  the frame went away without __ormix_reraise: a later search
//               visits a function that the pad's own unwinding visited after
//               the pad's frame (an outer frame) before it visits the pad's
//               function; or a search walks the whole stack (its forced
//               unwinding ends at the stack's real end) without visiting
//               it; or the program exits with the pad open.  That is the
//               warning: the exception's type, the pad's function, and what
//               never came: the handler the search had found, or the
//               uncaught-exception report.
//
//    resumed    behind the library's back: the next personality call of
//               the same unwinding comes without `===> resume` (nor a raise)
//               before it: the pad called _Unwind_Resume itself (LLVM's
//               `resume` instruction).  The unwinding goes on and its handler
//               runs, but the library never saw the pad end: the trace has
//               no `===> resume` and an uncaught report no __ormix_reraise
//               entry.  That is a warning of its own, given at that call.
//
//    Frames are known by their function only (a split function's fragments
//    are one function): the pad's function re-entered elsewhere passes for
//    the pad's frame, and an outer function re-entered from the pad's code
//    passes for the outer frame.  The function that holds the pad always has
//    an exception table, so every search that passes its frame names it.
//
// 2. One type name, two types.  A search call compares a type-table entry
//    whose name reads the same as the exception's but that is not the
//    exception's type (its clause does not match): the process holds two
//    definitions of the name.  The warning names the module of each, once
//    per pair of addresses.  The exception's own type identity is not in the
//    trace; the audit helper reports it at each raise.
#include "warnings.h"

#include <algorithm>

#include "names.h"

namespace ormix_trace {

namespace {

const std::string kWarning = "ormix-trace: warning: ";

// A split function's fragments (LLVM's basic-block sections name them
// F.__part.N, and F.eh the one that holds the landing pads; machine-function
// splitting F.cold) are function F.
std::string wholeFunction(const std::string &name) {
  const std::string part = ".__part.";
  for (const std::string suffix : {".cold", ".eh"})
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return name.substr(0, name.size() - suffix.size());
  const size_t at = name.rfind(part);
  if (at != std::string::npos && at + part.size() < name.size() &&
      name.find_first_not_of("0123456789", at + part.size()) == std::string::npos)
    return name.substr(0, at);
  return name;
}

// Whose a type identity is: "MODULE's", or its address where it lies in no
// module, or unknown (0).
std::string owner(uint64_t address, const std::string &module) {
  if (address == 0)
    return "another module's";
  return module.empty() ? hex(address) : module + "'s";
}

} // namespace

void trace_warnings::see(const trace_event &event, std::string &out) {
  switch (event.kind) {
  case trace_event::raise:
    if (raiseWaits_ && !raisedTypes_.empty())
      raisedTypes_.pop_front(); // the last raise's, which no search needed
    raiseWaits_ = true;
    raisedType_ = {0, {}, {}};
    phase_ = phase::none;
    revisit_ = false;
    searched_.clear();
    handler_.clear();
    atKnown_ = false;
    for (open_pad &pad : pads_) {
      pad.seen = false;
      pad.unwinding = false;
    }
    break;

  case trace_event::entry:
    actions_ = event.actions;
    function_.clear();
    compared_.clear();
    if (actions_ & search) {
      phase_ = phase::search;
    } else if (phase_ == phase::search || phase_ == phase::none) {
      phase_ = (actions_ & forceUnwind) ? phase::forced : phase::cleanup;
      atKnown_ = false;
    }
    break;

  case trace_event::exceptionName:
    type_ = event.text;
    break;

  case trace_event::frame: {
    function_ = wholeFunction(event.function);
    if (ended_) {
      // The pad that called __ormix_reraise is the one in this frame.
      ended_ = false;
      for (auto it = pads_.rbegin(); it != pads_.rend(); ++it)
        if (it->function == function_) {
          pads_.erase(std::next(it).base());
          break;
        }
    }
    if (phase_ == phase::search) {
      if (!searched_.empty())
        searchPassed(searched_.back());
      for (auto it = pads_.begin(); it != pads_.end();) {
        if (it->function == function_) {
          it->seen = true;
        } else if (!it->seen && it->outer.count(function_)) {
          abandoned(*it, out);
          it = pads_.erase(it);
          continue;
        }
        ++it;
      }
      searched_.push_back(function_);
    } else {
      if (!pads_.empty() && pads_.back().unwinding) {
        resumedBehind(pads_.back(), out);
        pads_.pop_back();
        revisit_ = true; // _Unwind_Resume goes on from the pad's frame, as a resume does
      }
      frameVisited(function_);
    }
    break;
  }

  case trace_event::typeEntry:
    if (actions_ & search)
      compared_.push_back({event.address, event.module, {}});
    break;
  case trace_event::typeName:
    if ((actions_ & search) && !compared_.empty())
      compared_.back().text = event.text;
    break;
  case trace_event::matched:
    if ((actions_ & search) && !compared_.empty())
      compared_.back().matched = true;
    break;

  case trace_event::handlerFound:
    handler_ = function_;
    searchPassed(function_); // the new exception is handled in this frame
    phase_ = phase::none; // the frames it passed are unwound in phase 2
    typeClauses(out);
    break;
  case trace_event::handlerNotFound:
    typeClauses(out);
    break;

  case trace_event::landingPad:
    if (!(actions_ & handler) && !function_.empty()) {
      open_pad pad;
      pad.type = type_;
      pad.function = function_;
      pad.unwinding = true;
      if (phase_ != phase::forced)
        pad.lost = handler_;
      if (atKnown_)
        for (size_t i = at_ + 1; i < searched_.size(); ++i)
          if (searched_[i] != function_)
            pad.outer.insert(searched_[i]);
      pads_.push_back(std::move(pad));
    }
    break;

  case trace_event::resume:
    ended_ = true;
    revisit_ = true;
    seenByLibrary();
    break;
  case trace_event::reraise:
    ended_ = true;
    seenByLibrary();
    break;

  case trace_event::uncaught:
    if (phase_ == phase::search) {
      // The search found no handler: the stack is unwound by force.
      if (!searched_.empty())
        searchPassed(searched_.back());
      phase_ = phase::forced;
      atKnown_ = false;
    }
    fullStack_ = event.address == 0 && event.offset == 0;
    break;
  case trace_event::endOfStack:
    // The search before this forced unwinding found no handler, and the
    // stack really ended here (not at a frame without unwind information):
    // it visited every frame that has an exception table.  A pad still open
    // has lost its frame.  The report ends the process either way.
    if (fullStack_)
      for (const open_pad &pad : pads_)
        abandoned(pad, out);
    pads_.clear();
    break;
  }
}

// Phase 2 visits the frames its search visited, in order; after a resume it
// starts again at the frame of the pad that resumed.
void trace_warnings::frameVisited(const std::string &function) {
  if (revisit_) {
    revisit_ = false;
    if (atKnown_ && at_ < searched_.size() && searched_[at_] == function)
      return;
  }
  const size_t from = atKnown_ ? at_ + 1 : 0;
  const auto it = std::find(searched_.begin() + std::min(from, searched_.size()), searched_.end(), function);
  atKnown_ = it != searched_.end();
  at_ = static_cast<size_t>(it - searched_.begin());
}

// The search went on outward from a frame of `function`, or found its
// handler there: a pad open there was replaced by this exception.
void trace_warnings::searchPassed(const std::string &function) {
  pads_.erase(std::remove_if(pads_.begin(), pads_.end(),
                             [&](const open_pad &pad) { return pad.seen && pad.function == function; }),
              pads_.end());
}

void trace_warnings::abandoned(const open_pad &pad, std::string &out) const {
  out += kWarning + pad.type + " was left in a landing pad of " + pad.function +
         ", which did not end with __ormix_reraise: " +
         (pad.lost.empty() ? std::string("the uncaught-exception report never came")
                           : "the handler in " + pad.lost + " never ran") +
         "\n";
}

void trace_warnings::resumedBehind(const open_pad &pad, std::string &out) const {
  out += kWarning + pad.type + " left a landing pad of " + pad.function +
         " through _Unwind_Resume (LLVM's resume instruction), not __ormix_reraise: the unwinding goes on, "
         "but the library never sees the pad end (no \"===> resume\" line, no __ormix_reraise in an uncaught "
         "report); end the pad with call void @__ormix_reraise()\n";
}

// __ormix_reraise wrote its line: the pads open so far are not resumed
// behind its back.
void trace_warnings::seenByLibrary() {
  for (open_pad &pad : pads_)
    pad.unwinding = false;
}

void trace_warnings::typeClauses(std::string &out) {
  for (const compared &entry : compared_) {
    if (entry.matched || entry.address == 0 || entry.text != type_)
      continue;
    if (raiseWaits_ && !raisedTypes_.empty()) {
      raisedType_ = raisedTypes_.front();
      raisedTypes_.pop_front();
      raiseWaits_ = false;
      if (raisedType_.text != type_)
        raisedType_ = {0, {}, {}}; // not this raise's: the records are out of step
    }
    if (!typePairs_.insert({entry.address, raisedType_.address}).second)
      continue;
    const std::string exception = owner(raisedType_.address, raisedType_.module);
    const std::string clause = owner(entry.address, entry.module);
    const std::string whose = "the one " + function_ + "'s clause names";
    out += kWarning + "two types are named " + type_ +
           (exception == clause && !entry.module.empty()
                ? ", both " + entry.module + "'s: the exception's and " + whose
                : ": the exception's is " + exception + ", " + whose + " is " + clause) +
           "; a type name needs one definition per process (link the executable with -rdynamic, and define "
           "type names as comdat linkonce_odr constants: docs/codegen.md section 8, \"Type identity\")\n";
  }
  compared_.clear();
}

void trace_warnings::raised(uint64_t type, std::string module, std::string text) {
  // Each raise line takes one; a program that moved its stderr away keeps
  // raising without lines, and those need not all be kept.
  if (raisedTypes_.size() == 64)
    raisedTypes_.pop_front();
  raisedTypes_.push_back({type, std::move(module), std::move(text)});
}

void trace_warnings::exited(std::string &out) {
  for (const open_pad &pad : pads_)
    abandoned(pad, out);
  pads_.clear();
}

void trace_warnings::reset() { *this = trace_warnings(); }

} // namespace ormix_trace
