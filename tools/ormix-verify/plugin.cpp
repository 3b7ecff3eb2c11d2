// plugin.cpp - the verifier as an LLVM 14 pass plugin for the new pass
// manager:
//
//   opt-14 -load-pass-plugin=ormix-verify.so -passes=ormix-verify FILE.ll
//   opt-14 -load-pass-plugin=ormix-verify.so -passes='ormix-verify<pedantic>' FILE.ll
//   opt-14 -load-pass-plugin=ormix-verify.so -passes='ormix-verify<library=PATH>' FILE.ll
//   clang-14 -fpass-plugin=ormix-verify.so -c FILE.ll
//
// Inside a compiler's pipeline (clang's -fpass-plugin) it runs at the
// pipeline's start, on the IR before optimisation, where the mistakes are
// plain.  Each finding is an LLVM warning diagnostic (a note with
// <pedantic>), so that -Werror can make it fatal; the pass changes nothing.
// The names of the C library that a program must not define are read from
// libormix_support beside the plugin (installed, or in the build tree), or
// from the library that the parameter library=PATH names (parameters are
// separated by `;`).
#include <dlfcn.h>

#include <string>

#include <llvm/IR/DiagnosticInfo.h>
#include <llvm/IR/DiagnosticPrinter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Passes/PassPlugin.h>

#include "verify.h"

namespace {

using namespace llvm;

class verifier_diagnostic : public DiagnosticInfo {
public:
  verifier_diagnostic(DiagnosticSeverity severity, std::string text)
      : DiagnosticInfo(kind(), severity), text_(std::move(text)) {}
  void print(DiagnosticPrinter &p) const override { p << text_; }
  static int kind() {
    static const int k = getNextAvailablePluginDiagnosticKind();
    return k;
  }

private:
  std::string text_;
};

std::string pluginDirectory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&pluginDirectory), &info) == 0 || !info.dli_fname)
    return ".";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct verify_pass : PassInfoMixin<verify_pass> {
  bool pedantic = false;
  std::string library; // "": the one beside the plugin

  PreservedAnalyses run(Module &m, ModuleAnalysisManager &) {
    ormix_verify::options o;
    o.pedantic = pedantic;
    LLVMContext &context = m.getContext();
    const std::string module = m.getModuleIdentifier();
    const std::string library = this->library.empty() ? ormix_verify::findLibrary(pluginDirectory()) : this->library;
    std::string error = "libormix_support not found beside the plugin (name it with ormix-verify<library=PATH>)";
    if (library.empty() || !ormix_verify::libraryNames(library, o.cNames, error))
      context.diagnose(verifier_diagnostic(
          DS_Warning, "ormix-verify: " + error + ": definitions of the C library's names are not checked"));
    for (const ormix_verify::finding &f : ormix_verify::verifyModule(m, o))
      context.diagnose(verifier_diagnostic(ormix_verify::isNote(f.kind) ? DS_Note : DS_Warning,
                                           "ormix-verify: " + module + ": " + ormix_verify::render(f)));
    return PreservedAnalyses::all();
  }
  static bool isRequired() { return true; }
};

} // namespace

extern "C" LLVM_ATTRIBUTE_WEAK PassPluginLibraryInfo llvmGetPassPluginInfo() {
  return {LLVM_PLUGIN_API_VERSION, "ormix-verify", "0.1", [](PassBuilder &builder) {
            builder.registerPipelineParsingCallback(
                [](StringRef name, ModulePassManager &passes, ArrayRef<PassBuilder::PipelineElement>) {
                  verify_pass pass;
                  if (name.consume_front("ormix-verify<") && name.consume_back(">")) {
                    SmallVector<StringRef, 2> parameters;
                    name.split(parameters, ';');
                    for (StringRef p : parameters) {
                      if (p == "pedantic")
                        pass.pedantic = true;
                      else if (p.consume_front("library="))
                        pass.library = p.str();
                      else
                        return false;
                    }
                  } else if (name != "ormix-verify") {
                    return false;
                  }
                  passes.addPass(std::move(pass));
                  return true;
                });
            // In a compiler's own pipeline: first, before any optimisation.
            builder.registerPipelineStartEPCallback(
                [](ModulePassManager &passes, OptimizationLevel) { passes.addPass(verify_pass()); });
          }};
}
