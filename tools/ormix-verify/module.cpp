// module.cpp - what a module declares and defines: the payload records it
// gives __ormix_raise, its `now`, its definitions of the names that the
// library takes from the C library, and (across modules) its type names.
#include <map>

#include <llvm/IR/Constants.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Operator.h>

#include "checks.h"
#include "ir_text.h"

namespace ormix_verify {

using namespace llvm;

namespace {

// The payload as ormix_personality.h lays it out: 64 bytes, each scalar
// field at its offset.
enum class word { pointer, i32, i64 };
// One scalar the payload must have; `name` is worded so that it fits straight into the finding's
// text.
struct field {
  uint64_t offset;
  word type;
  const char *name;
};
// Kept in ascending order of offset, because layoutProblem goes through the scalars once and never
// steps back.
constexpr field kPayload[] = {
    {0, word::pointer, "the type name"}, {8, word::pointer, "the file"},      {16, word::i32, "the line"},
    {20, word::i32, "the column"},       {24, word::pointer, "the function"}, {32, word::pointer, "the message"},
    {40, word::i64, "param[0]"},         {48, word::i64, "param[1]"},         {56, word::i64, "param[2]"},
};
constexpr uint64_t kPayloadSize = 64;

const char *wordText(word w) { return w == word::pointer ? "a pointer" : w == word::i32 ? "i32" : "i64"; }

// The scalars of an aggregate, at their offsets.
void flatten(Type *t, uint64_t at, const DataLayout &dl, std::vector<std::pair<uint64_t, Type *>> &out) {
  // Offsets come from the struct's layout, so padding counts: in { i8, i64 } with i64 aligned to
  // 8, the second scalar is at 8.
  if (auto *s = dyn_cast<StructType>(t)) {
    const StructLayout *layout = dl.getStructLayout(s);
    for (unsigned i = 0; i < s->getNumElements(); ++i)
      flatten(s->getElementType(i), at + layout->getElementOffset(i), dl, out);
  } else if (auto *a = dyn_cast<ArrayType>(t)) {
    const uint64_t size = dl.getTypeAllocSize(a->getElementType());
    // The cap keeps a huge array from being expanded element by element. An element that takes up
    // space takes at least one byte, so the 65th starts at byte 64 or later, past every offset in
    // kPayload.
    for (uint64_t i = 0; i < a->getNumElements() && i < kPayloadSize; ++i)
      flatten(a->getElementType(), at + i * size, dl, out);
  } else {
    // Whatever is neither struct nor array is one scalar, a vector too: <2 x i64> at 40 does not
    // pass for param[0].
    out.push_back({at, t});
  }
}

std::string typeText(Type *t) {
  // A named struct is given by name alone, since print() would add its whole body.
  if (auto *st = dyn_cast<StructType>(t); st && st->hasName())
    return "%" + st->getName().str();
  std::string s;
  raw_string_ostream os(s);
  t->print(os);
  return os.str();
}

// Why a record of type `t` is not the header's payload, or "" if it is, or
// if it is no aggregate (bytes: only a short one is wrong).
std::string layoutProblem(Type *t, const DataLayout &dl) {
  // An opaque struct has no size to ask for, so nothing can be said of it.
  if (!t->isSized())
    return "";
  const uint64_t size = dl.getTypeAllocSize(t);
  if (size < kPayloadSize)
    return typeText(t) + " is " + std::to_string(size) + " bytes";
  if (!t->isStructTy())
    return "";
  std::vector<std::pair<uint64_t, Type *>> scalars;
  flatten(t, 0, dl, scalars);
  size_t i = 0;
  // One forward merge of two lists sorted by offset. For { ptr, ptr, i32, ptr, ... } the scalars
  // lie at 0, 8, 16 and 24: at offset 20 the scan stops at 24, `got` is null and the text says "no
  // field". With i64 at 16, `got` is that i64 and the text names it.
  for (const field &f : kPayload) {
    while (i < scalars.size() && scalars[i].first < f.offset)
      ++i;
    Type *got = i < scalars.size() && scalars[i].first == f.offset ? scalars[i].second : nullptr;
    const bool right = got && (f.type == word::pointer ? got->isPointerTy()
                                                       : got->isIntegerTy(f.type == word::i32 ? 32 : 64));
    if (!right)
      return typeText(t) + " has " + (got ? typeText(got) : std::string("no field")) + " at offset " +
             std::to_string(f.offset) + ", where the header has " + f.name + " (" + wordText(f.type) + ")";
  }
  // Reached when all nine fields match, so a larger size means something follows them: one more
  // i32 makes 72 bytes with 8-byte alignment.
  return size == kPayloadSize ? "" : typeText(t) + " is " + std::to_string(size) + " bytes, not 64";
}

DataLayout layoutOf(const Module &m) {
  // A module without a datalayout is laid out as x86-64 and aarch64 Linux do.
  return m.getDataLayoutStr().empty() ? DataLayout("e-m:e-i64:64-n32:64-S128") : m.getDataLayout();
}

void payloadFindings(const Module &m, std::vector<finding> &out) {
  const Function *raise = m.getFunction(kRaise);
  if (!raise)
    return;
  const DataLayout dl = layoutOf(m);
  // Stays null with opaque pointers or an i8* parameter; then only the object passed at each call
  // is judged.
  Type *declared = nullptr;
  if (raise->arg_size() >= 1)
    if (auto *pt = dyn_cast<PointerType>(raise->getFunctionType()->getParamType(0)))
      if (!pt->isOpaque() && pt->getPointerElementType()->isStructTy())
        declared = pt->getPointerElementType(); // i8*: the objects tell
  for (const Function &f : m)
    for (const BasicBlock &b : f)
      for (const Instruction &i : b) {
    // CallBase takes in invokes as well as calls, and stripping the casts finds a callee used
    // through a bitcast.
    auto *call = dyn_cast<CallBase>(&i);
    if (!call || call->getCalledOperand()->stripPointerCasts() != raise || call->arg_size() < 1)
      continue;
    std::string problem = declared ? layoutProblem(declared, dl) : "";
    const Value *object = stripCasts(call->getArgOperand(0));
    // The object is looked at only if the declared type is right, so a call gives at most one
    // finding. A record that comes from a phi, a load or an argument has no type to judge here and
    // passes.
    if (problem.empty()) {
      if (auto *a = dyn_cast<AllocaInst>(object))
        problem = layoutProblem(a->getAllocatedType(), dl);
      else if (auto *g = dyn_cast<GlobalVariable>(object))
        problem = layoutProblem(g->getValueType(), dl);
    }
    if (!problem.empty())
      out.push_back({kind::payloadLayout, globalText(*call->getFunction()),
                     callText(*call, raise), "the record it passes: " + problem});
      }
}

void nowFindings(const Module &m, std::vector<finding> &out) {
  // Looks up any kind of global, so a function named `now` is found too and reported as "not a
  // variable".
  const GlobalValue *now = m.getNamedValue("now");
  if (!now)
    return;
  auto *g = dyn_cast<GlobalVariable>(now);
  if (g && g->getValueType()->isIntegerTy(64))
    return;
  out.push_back({kind::nowType, "", globalText(*now),
                 g ? "declared " + typeText(g->getValueType()) + ", not i64" : std::string("not a variable")});
}

void cNameFindings(const Module &m, const options &o, std::vector<finding> &out) {
  if (o.cNames.empty())
    return;
  for (const GlobalValue &g : m.global_values()) {
    // Only a definition visible outside its module can take the place of the C library's, so
    // declarations and local or hidden symbols are passed over.
    if (g.isDeclaration() || g.hasLocalLinkage() || g.hasHiddenVisibility() || !o.cNames.count(g.getName().str()))
      continue;
    out.push_back({kind::cLibraryName, "", globalText(g),
                   std::string("defines ") + (isa<Function>(g) ? "a function" : "a global") + " named " +
                       g.getName().str() + ", which libormix_support " + (isa<Function>(g) ? "calls" : "uses") + " in libc.so.6"});
  }
}

} // namespace

const Value *stripCasts(const Value *v) {
  // The bound ends the loop even if the operands form a cycle, which LLVM allows in unreachable
  // blocks.
  for (int depth = 0; depth < 32; ++depth) {
    auto *op = dyn_cast<Operator>(v);
    if (!op)
      return v;
    const unsigned code = op->getOpcode();
    if (code == Instruction::BitCast || code == Instruction::PtrToInt || code == Instruction::IntToPtr ||
        code == Instruction::AddrSpaceCast)
      v = op->getOperand(0);
    else if (auto *gep = dyn_cast<GEPOperator>(op); gep && gep->hasAllZeroIndices())
      v = gep->getPointerOperand();
    else
      return v;
  }
  return v;
}

bool hasOrmixPersonality(const Function &f) {
  // hasPersonalityFn comes first because getPersonalityFn may only be asked when there is one.
  return f.hasPersonalityFn() && stripCasts(f.getPersonalityFn())->getName() == kPersonality;
}

void moduleFindings(const Module &m, const options &o, std::vector<finding> &out) {
  payloadFindings(m, out);
  nowFindings(m, out);
  cNameFindings(m, o, out);
}

} // namespace ormix_verify
