// check_ir.cpp - `ormix-trace check-ir [--pedantic] [--library=PATH]
// FILE.ll|FILE.bc...`: the verifier's checks (verify.h) on the modules of
// one program, as the compiler emitted them.  ormix-trace runs this program
// for its check-ir command; it is a program of its own so that ormix-trace
// itself does not load LLVM's libraries.
//
// The findings go to stdout, one line each, after the module's name; then
// "N modules checked, M findings" (and ", K notes" with --pedantic).  The
// exit status is 1 with a finding, 0 without (notes do not count), 2 when a
// file or the library cannot be read.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IRReader/IRReader.h>
#include <llvm/Support/SourceMgr.h>
#include <llvm/Support/raw_ostream.h>

#include "verify.h"

namespace {

const char kUsage[] = "usage: ormix-trace check-ir [--pedantic] [--library=PATH] FILE.ll|FILE.bc...\n";

std::string selfDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return ".";
  buf[n] = '\0';
  std::string path = buf;
  return path.substr(0, path.rfind('/'));
}

int fail(const std::string &why) {
  std::fprintf(stderr, "ormix-trace: %s\n", why.c_str());
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  using namespace ormix_verify;
  options o;
  std::string library;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pedantic") == 0)
      o.pedantic = true;
    else if (std::strncmp(argv[i], "--library=", 10) == 0)
      library = argv[i] + 10;
    else if (argv[i][0] == '-' && argv[i][1] != '\0')
      return std::fputs(kUsage, stderr), 2;
    else
      files.push_back(argv[i]);
  }
  if (files.empty())
    return std::fputs(kUsage, stderr), 2;
  if (library.empty())
    library = findLibrary(selfDirectory());
  if (library.empty())
    return fail("check-ir: libormix_support not found beside the tool; name it with --library=PATH");
  std::string error;
  if (!libraryNames(library, o.cNames, error))
    return fail("check-ir: " + error);

  llvm::LLVMContext context;
  std::vector<std::unique_ptr<llvm::Module>> modules;
  for (const std::string &file : files) {
    llvm::SMDiagnostic diagnostic;
    modules.push_back(llvm::parseIRFile(file, diagnostic, context));
    if (!modules.back()) {
      std::string text;
      llvm::raw_string_ostream os(text);
      diagnostic.print(nullptr, os, false);
      os.flush();
      while (!text.empty() && text.back() == '\n')
        text.pop_back();
      return fail(text);
    }
  }

  std::string out;
  size_t findings = 0, notes = 0;
  auto add = [&](const std::string &module, const finding &f) {
    (isNote(f.kind) ? notes : findings)++;
    out += (module.empty() ? "" : module + ": ") + (isNote(f.kind) ? "note: " : "") + render(f) + "\n";
  };
  std::vector<const llvm::Module *> all;
  for (size_t i = 0; i < modules.size(); ++i) {
    all.push_back(modules[i].get());
    for (const finding &f : verifyModule(*modules[i], o))
      add(files[i], f);
  }
  for (const finding &f : verifyProgram(all, files))
    add("", f);
  out += std::to_string(files.size()) + (files.size() == 1 ? " module" : " modules") + " checked, " +
         std::to_string(findings) + (findings == 1 ? " finding" : " findings");
  if (o.pedantic)
    out += ", " + std::to_string(notes) + (notes == 1 ? " note" : " notes");
  out += "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return findings > 0 ? 1 : 0;
}
