// checks.h - the checks, each group in its file; verify.cpp runs them.
#ifndef ORMIX_VERIFY_CHECKS_H
#define ORMIX_VERIFY_CHECKS_H

#include <set>
#include <vector>

#include <llvm/IR/Module.h>
#include <llvm/IR/Value.h>

#include "verify.h"

namespace ormix_verify {

constexpr const char kPersonality[] = "__ormix_personality";
constexpr const char kRaise[] = "__ormix_raise";
constexpr const char kReraise[] = "__ormix_reraise";

// The value without the casts and all-zero GEPs that do not change what it
// points to or what it is.
const llvm::Value *stripCasts(const llvm::Value *v);

// The function whose personality is __ormix_personality.
bool hasOrmixPersonality(const llvm::Function &f);

// pads.cpp: the functions of the module that may raise an exception and
// catch it (they, or a function of the module they call, have a pad with a
// catch clause): a call of one may replace the exception in flight.
std::set<const llvm::Function *> catchingFunctions(const llvm::Module &m);

// pads.cpp: the landing pads of one function under __ormix_personality.
void padFindings(const llvm::Function &f, const options &o, const std::set<const llvm::Function *> &catching,
                 std::vector<finding> &out);

// module.cpp: the payload records given to __ormix_raise, `now`, and the
// definitions of the C library's names.
void moduleFindings(const llvm::Module &m, const options &o, std::vector<finding> &out);

} // namespace ormix_verify

#endif // ORMIX_VERIFY_CHECKS_H
