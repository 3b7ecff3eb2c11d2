// pads.cpp - the landing pads of a function whose personality is
// __ormix_personality.
//
// The library passes no selector: a pad is entered whenever its call site
// covers the call, whether or not one of its clauses named the exception,
// and it finds out which handler to run by comparing the payload's first
// word (the type name's address) with its clauses' type names.  So each
// pad's code is walked, path by path, from the landingpad on, knowing what
// the comparisons on the way have told of the type: nothing yet, "it is T",
// or "it is none of these".  A path ends well at __ormix_reraise, at a new
// raise, or at a call that does not return; or at a `ret` once it runs a
// handler for one of the pad's clauses.  The walk goes on through the
// handler's code into the rest of the function (an invoke's normal edge),
// never through an unwind edge: there another pad takes over.
//
// Where the walk loses track (the type compared through a function pointer,
// a select, a comparison of something else), it assumes the best: a path
// that has not excluded every clause may be a handler of the one left.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/Operator.h>

#include "checks.h"
#include "ir_text.h"

namespace ormix_verify {

using namespace llvm;

namespace {

// A pad's walks stop after this many steps (a huge function): what was
// not walked is not reported.
constexpr size_t kStepLimit = 100000;

struct pad_info {
  const LandingPadInst *lp;
  std::vector<const GlobalVariable *> clauses; // the catch clauses' type names, in order
  bool catchAll = false;                       // a catch i8* null, or a clause the walk cannot read
  std::set<const Value *> payloads;            // the payload's address, and what holds it
  std::set<const Value *> types;               // the payload's first word, as loaded

  bool isClause(const GlobalVariable *g) const {
    return std::find(clauses.begin(), clauses.end(), g) != clauses.end();
  }
};

const Function *calleeOf(const CallBase &call) {
  return dyn_cast<Function>(call.getCalledOperand()->stripPointerCasts());
}

// The values a pad's payload reaches: field 1 of the landingpad, its casts,
// what is loaded from it (the type), and both through allocas they are
// stored to (as a front end at -O0 keeps them); and a copy of the record in
// an alloca (a memcpy from it, as a handler that calls out keeps it), whose
// first word is the type as well.
void trackPayload(pad_info &p) {
  std::vector<const Value *> work;
  auto addPayload = [&](const Value *v) {
    if (p.payloads.insert(v).second)
      work.push_back(v);
  };
  auto addType = [&](const Value *v) {
    if (p.types.insert(v).second)
      work.push_back(v);
  };
  for (const User *u : p.lp->users())
    if (auto *ev = dyn_cast<ExtractValueInst>(u))
      if (ev->getNumIndices() == 1 && ev->getIndices()[0] == 1)
        addPayload(ev);
  while (!work.empty()) {
    const Value *v = work.back();
    work.pop_back();
    const bool isPayload = p.payloads.count(v) != 0;
    for (const User *u : v->users()) {
      if (isa<CastInst>(u) || (isa<GetElementPtrInst>(u) && cast<GetElementPtrInst>(u)->hasAllZeroIndices())) {
        if (isPayload)
          addPayload(u);
        else if (isa<CastInst>(u))
          addType(u);
      } else if (auto *load = dyn_cast<LoadInst>(u)) {
        if (isPayload && load->getPointerOperand() == v)
          addType(load);
      } else if (auto *copy = dyn_cast<MemCpyInst>(u)) {
        auto *length = dyn_cast<ConstantInt>(copy->getLength());
        auto *slot = dyn_cast<AllocaInst>(stripCasts(copy->getRawDest()));
        if (isPayload && copy->getRawSource() == v && slot && length && length->getZExtValue() >= 8)
          addPayload(slot);
      } else if (auto *store = dyn_cast<StoreInst>(u)) {
        // Kept in a slot: what is loaded back from it is the same value.
        if (store->getValueOperand() != v)
          continue;
        if (auto *slot = dyn_cast<AllocaInst>(stripCasts(store->getPointerOperand())))
          for (const User *su : slot->users())
            if (auto *back = dyn_cast<LoadInst>(su)) {
              if (isPayload)
                addPayload(back);
              else
                addType(back);
            }
      }
    }
  }
}

pad_info readPad(const LandingPadInst &lp) {
  pad_info p;
  p.lp = &lp;
  for (unsigned i = 0; i < lp.getNumClauses(); ++i) {
    if (!lp.isCatch(i))
      continue; // a filter: padFindings names it
    const Value *c = stripCasts(lp.getClause(i));
    if (auto *g = dyn_cast<GlobalVariable>(c))
      p.clauses.push_back(g);
    else
      p.catchAll = true; // null, or a type the walk cannot name
  }
  trackPayload(p);
  return p;
}

// A comparison of the type with a type name: is it @g, and which edge says so.
struct type_test {
  const GlobalVariable *name;
  bool equalOnTrue;
};

// A function of the module whose result is `load(arg a) == arg b`: the
// helper that compares a payload's type with a name.
std::optional<std::pair<unsigned, unsigned>> typeTestHelper(const Function *f) {
  if (!f || f->isDeclaration() || f->size() != 1)
    return std::nullopt;
  auto *ret = dyn_cast<ReturnInst>(f->getEntryBlock().getTerminator());
  auto *cmp = ret ? dyn_cast_or_null<ICmpInst>(ret->getReturnValue()) : nullptr;
  if (!cmp || cmp->getPredicate() != CmpInst::ICMP_EQ)
    return std::nullopt;
  for (int side = 0; side < 2; ++side) {
    auto *load = dyn_cast<LoadInst>(stripCasts(cmp->getOperand(side)));
    auto *payload = load ? dyn_cast<Argument>(stripCasts(load->getPointerOperand())) : nullptr;
    auto *name = dyn_cast<Argument>(stripCasts(cmp->getOperand(1 - side)));
    if (payload && name)
      return std::make_pair(payload->getArgNo(), name->getArgNo());
  }
  return std::nullopt;
}

std::optional<type_test> typeTest(const pad_info &p, const Value *cond) {
  if (auto *cmp = dyn_cast<ICmpInst>(cond)) {
    if (!cmp->isEquality())
      return std::nullopt;
    for (int side = 0; side < 2; ++side)
      if (p.types.count(cmp->getOperand(side)))
        if (auto *g = dyn_cast<GlobalVariable>(stripCasts(cmp->getOperand(1 - side))))
          return type_test{g, cmp->getPredicate() == CmpInst::ICMP_EQ};
    return std::nullopt;
  }
  if (auto *call = dyn_cast<CallInst>(cond))
    if (auto args = typeTestHelper(calleeOf(*call)))
      if (p.payloads.count(call->getArgOperand(args->first)))
        if (auto *g = dyn_cast<GlobalVariable>(stripCasts(call->getArgOperand(args->second))))
          return type_test{g, true};
  return std::nullopt;
}

// What a path knows of the type, and whether a call on it may have
// replaced the exception in flight.
struct path_state {
  const GlobalVariable *is = nullptr;           // it is this type
  std::vector<const GlobalVariable *> isNot;    // it is none of these (sorted)
  const Instruction *replacedAt = nullptr;      // a call that may raise and catch
  auto key(const BasicBlock *b) const { return std::make_tuple(b, is, isNot, replacedAt != nullptr); }
};

struct path {
  const BasicBlock *block;
  path_state state;
  std::vector<const BasicBlock *> through; // the blocks before this one
};

std::string pathText(const path &p) {
  std::string s;
  const size_t shown = 6;
  const size_t n = p.through.size();
  for (size_t i = 0; i < n; ++i) {
    if (n > shown && i == 1) {
      s += " -> ...";
      i = n - shown + 1;
    }
    s += (i ? " -> " : "") + blockText(*p.through[i]);
  }
  return s + (n ? " -> " : "") + blockText(*p.block);
}

std::string namesText(const std::vector<const GlobalVariable *> &names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i)
    s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + globalText(*names[i]);
  return s;
}

// The result of one pad's walk.
struct walk_result {
  bool passesOn = false; // some path re-raises an exception no clause names
};

walk_result walkPad(const pad_info &p, const Function &f, const std::set<const Function *> &catching,
                    std::vector<finding> &out) {
  walk_result result;
  const std::string fn = globalText(f);
  const std::string where = padText(*p.lp);
  bool dropReported = false, reraiseReported = false;
  std::set<const GlobalVariable *> foreignReported;
  auto handled = [&](const path_state &s) {
    if (p.catchAll)
      return true;
    if (s.is)
      return p.isClause(s.is);
    for (const GlobalVariable *c : p.clauses)
      if (!std::binary_search(s.isNot.begin(), s.isNot.end(), c))
        return true; // a handler of a clause the path has not excluded
    return false;
  };

  std::set<decltype(path_state().key(nullptr))> seen;
  std::vector<path> work{{p.lp->getParent(), {}, {}}};
  size_t steps = 0;
  while (!work.empty() && ++steps < kStepLimit) {
    path cur = std::move(work.back());
    work.pop_back();
    if (!seen.insert(cur.state.key(cur.block)).second)
      continue;
    bool ended = false;
    for (const Instruction &i : *cur.block) {
      auto *call = dyn_cast<CallBase>(&i);
      if (!call)
        continue;
      const Function *callee = calleeOf(*call);
      const StringRef name = callee ? callee->getName() : StringRef();
      if (name == kReraise) {
        if (!handled(cur.state))
          result.passesOn = true;
        if (cur.state.replacedAt && !reraiseReported) {
          reraiseReported = true;
          const auto *by = cast<CallBase>(cur.state.replacedAt);
          out.push_back({kind::reraiseAfterRaise, fn, where,
                         "__ormix_reraise in " + blockText(*cur.block) + locationText(i) + " after the " +
                             callText(*by, calleeOf(*by)) + ", which may raise and catch an exception"});
        }
        ended = true;
      } else if (name == kRaise || call->doesNotReturn()) {
        ended = true; // a new exception, or the end of the process
      } else if (callee && catching.count(callee) && !cur.state.replacedAt) {
        cur.state.replacedAt = call;
      }
      if (ended)
        break;
    }
    if (ended)
      continue;

    const Instruction *term = cur.block->getTerminator();
    if (!term)
      continue;
    auto follow = [&](const BasicBlock *next, const path_state &s) {
      path n{next, s, cur.through};
      n.through.push_back(cur.block);
      work.push_back(std::move(n));
    };
    if (isa<ReturnInst>(term)) {
      if (!handled(cur.state) && !cur.state.is && !dropReported) {
        dropReported = true;
        out.push_back({kind::padDropsException, fn, where,
                       "the path " + pathText(cur) + " returns" + locationText(*term) +
                           " without __ormix_reraise, for " +
                           (p.clauses.empty() ? std::string("any exception (the pad has no catch clause)")
                                              : "an exception that is not " + namesText(p.clauses))});
      }
    } else if (auto *br = dyn_cast<BranchInst>(term)) {
      std::optional<type_test> t;
      if (br->isConditional())
        t = typeTest(p, br->getCondition());
      if (!t) {
        for (const BasicBlock *s : successors(cur.block))
          follow(s, cur.state);
        continue;
      }
      const bool inDispatch = !cur.state.is; // not yet in a handler
      if (inDispatch && !p.catchAll && !p.isClause(t->name) && foreignReported.insert(t->name).second)
        out.push_back({kind::comparesNotAClause, fn, where,
                       "compares the type with " + globalText(*t->name) + " in " + blockText(*cur.block) +
                           locationText(*br) + ", which is not one of the pad's clauses" +
                           (p.clauses.empty() ? std::string(" (it has none)")
                                              : " (" + namesText(p.clauses) + ")")});
      const BasicBlock *onEqual = br->getSuccessor(t->equalOnTrue ? 0 : 1);
      const BasicBlock *onOther = br->getSuccessor(t->equalOnTrue ? 1 : 0);
      const bool excluded = std::binary_search(cur.state.isNot.begin(), cur.state.isNot.end(), t->name);
      if ((!cur.state.is || cur.state.is == t->name) && !excluded) {
        path_state s = cur.state;
        s.is = t->name;
        s.isNot.clear();
        follow(onEqual, s);
      }
      if (cur.state.is != t->name) {
        path_state s = cur.state;
        if (!s.is && !excluded)
          s.isNot.insert(std::upper_bound(s.isNot.begin(), s.isNot.end(), t->name), t->name);
        follow(onOther, s);
      }
    } else if (auto *inv = dyn_cast<InvokeInst>(term)) {
      follow(inv->getNormalDest(), cur.state); // its unwind edge is another pad's
    } else if (!isa<ResumeInst>(term) && !isa<UnreachableInst>(term)) {
      for (const BasicBlock *s : successors(cur.block))
        follow(s, cur.state);
    }
  }
  return result;
}

// A pedantic note: a pad that passes on what its clauses do not name,
// before a call in the same function whose pad catches more.  That is the
// wrong way to compile a nested try (each pad with its own try's clauses),
// and exactly what two tries one after the other compile to.
void laterClauseNote(const pad_info &p, const Function &f, std::vector<finding> &out) {
  std::vector<const BasicBlock *> work;
  std::set<const BasicBlock *> seen;
  for (const User *u : p.lp->getParent()->users())
    if (auto *inv = dyn_cast<InvokeInst>(u))
      if (inv->getUnwindDest() == p.lp->getParent())
        work.push_back(inv->getNormalDest());
  while (!work.empty()) {
    const BasicBlock *b = work.back();
    work.pop_back();
    if (!seen.insert(b).second)
      continue;
    const Instruction *term = b->getTerminator();
    if (auto *inv = dyn_cast_or_null<InvokeInst>(term)) {
      if (auto *other = dyn_cast<LandingPadInst>(inv->getUnwindDest()->getFirstNonPHI()))
        if (other != p.lp) {
          const pad_info q = readPad(*other);
          for (const GlobalVariable *g : q.clauses)
            if (!p.isClause(g)) {
              out.push_back({kind::padMissesLaterClause, globalText(f), padText(*p.lp),
                             "passes on to the caller what is not " + namesText(p.clauses) + ", and the " +
                                 callText(*inv, calleeOf(*inv)) + ", which follows, has " + padText(*other) +
                                 " catching " + globalText(*g)});
              return;
            }
        }
      work.push_back(inv->getNormalDest());
      continue;
    }
    if (term)
      for (const BasicBlock *s : successors(b))
        work.push_back(s);
  }
}

} // namespace

std::set<const Function *> catchingFunctions(const Module &m) {
  std::set<const Function *> catching;
  for (const Function &f : m)
    for (const BasicBlock &b : f)
      if (auto *lp = dyn_cast<LandingPadInst>(b.getFirstNonPHI()))
        for (unsigned i = 0; i < lp->getNumClauses(); ++i)
          if (lp->isCatch(i))
            catching.insert(&f);
  for (bool more = true; more;) {
    more = false;
    for (const Function &f : m) {
      if (catching.count(&f) || f.isDeclaration())
        continue;
      for (const BasicBlock &b : f)
        for (const Instruction &i : b)
          if (auto *call = dyn_cast<CallBase>(&i))
            if (const Function *callee = calleeOf(*call))
              if (catching.count(callee) && callee->getName() != kPersonality) {
                catching.insert(&f);
                more = true;
              }
    }
  }
  return catching;
}

void padFindings(const Function &f, const options &o, const std::set<const Function *> &catching,
                 std::vector<finding> &out) {
  const std::string fn = globalText(f);
  for (const BasicBlock &b : f) {
    if (auto *resume = dyn_cast<ResumeInst>(b.getTerminator()))
      out.push_back({kind::resumeInstruction, fn, "resume in " + blockText(b) + locationText(*resume),
                     "LLVM's `resume` in a function whose personality is __ormix_personality"});
    auto *lp = dyn_cast<LandingPadInst>(b.getFirstNonPHI());
    if (!lp)
      continue;
    bool filter = false;
    for (unsigned i = 0; i < lp->getNumClauses(); ++i)
      filter = filter || lp->isFilter(i);
    if (filter) {
      // Never entered: the search stops the process at the filter.
      out.push_back({kind::filterClause, fn, padText(*lp), "a filter clause (an exception specification)"});
      continue;
    }
    const pad_info p = readPad(*lp);
    const walk_result walked = walkPad(p, f, catching, out);
    if (!o.pedantic)
      continue;
    bool afterCatchAll = false;
    for (unsigned i = 0; i < lp->getNumClauses(); ++i) {
      if (!lp->isCatch(i))
        continue;
      auto *g = dyn_cast<GlobalVariable>(stripCasts(lp->getClause(i)));
      if (afterCatchAll && g)
        out.push_back({kind::shadowedClause, fn, padText(*lp),
                       "the clause " + globalText(*g) + " comes after a catch-all (catch i8* null)"});
      afterCatchAll = afterCatchAll || isa<ConstantPointerNull>(stripCasts(lp->getClause(i)));
    }
    if (walked.passesOn && !p.catchAll && !p.clauses.empty())
      laterClauseNote(p, f, out);
  }
}

} // namespace ormix_verify
