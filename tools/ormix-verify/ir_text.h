// ir_text.h - how findings name what they are about: functions and globals
// as @name, blocks and values as %name (or their number), and the debug
// location where the IR has one.
#ifndef ORMIX_VERIFY_IR_TEXT_H
#define ORMIX_VERIFY_IR_TEXT_H

#include <string>

#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/DebugInfoMetadata.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/Instruction.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/raw_ostream.h>

namespace ormix_verify {

inline std::string operandText(const llvm::Value &v) {
  std::string s;
  llvm::raw_string_ostream os(s);
  v.printAsOperand(os, false);
  return os.str();
}

inline std::string globalText(const llvm::GlobalValue &g) { return operandText(g); }

// "%pad" or "%5"
inline std::string blockText(const llvm::BasicBlock &b) { return operandText(b); }

// " (file.om:3:5)" or ""
inline std::string locationText(const llvm::Instruction &i) {
  const llvm::DebugLoc &d = i.getDebugLoc();
  if (!d)
    return "";
  std::string s = " (";
  if (auto *scope = llvm::dyn_cast<llvm::DIScope>(d.getScope()))
    s += scope->getFilename().str();
  s += ":" + std::to_string(d.getLine());
  if (d.getCol() != 0)
    s += ":" + std::to_string(d.getCol());
  return s + ")";
}

// "landing pad %pad (file.om:3:5)"
inline std::string padText(const llvm::Instruction &landingpad) {
  return "landing pad " + blockText(*landingpad.getParent()) + locationText(landingpad);
}

// "call of @f in %block (file.om:3:5)"
inline std::string callText(const llvm::Instruction &call, const llvm::Function *callee) {
  return std::string(llvm::isa<llvm::InvokeInst>(call) ? "invoke" : "call") + " of " +
         (callee ? globalText(*callee) : std::string("a function pointer")) + " in " +
         blockText(*call.getParent()) + locationText(call);
}

} // namespace ormix_verify

#endif // ORMIX_VERIFY_IR_TEXT_H
