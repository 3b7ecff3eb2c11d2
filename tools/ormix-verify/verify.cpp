// verify.cpp - runs the checks (checks.h) on a module or on all the modules
// of a program, and reads the names libormix_support takes from libc.
#include "verify.h"

#include <unistd.h>

#include <map>
#include <optional>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Instructions.h>
#include <llvm/Object/ELFObjectFile.h>

#include "checks.h"
#include "ir_text.h"

namespace ormix_verify {

using namespace llvm;

// Collects the findings on one module or across several, and supplies the list of libc names that
// one check needs. For a single module, findLibrary gives a path, libraryNames reads the names
// from that ELF file into options::cNames, and verifyModule then runs the checks with those
// options; the names must be there before it is called. verifyProgram is separate: it compares
// type names between modules and needs no options. No state is kept between calls.
std::vector<finding> verifyModule(const Module &m, const options &o) {
  std::vector<finding> out;
  moduleFindings(m, o, out);
  // Computed once for the whole module, before the loop, because each padFindings call gets the
  // same set.
  const std::set<const Function *> catching = catchingFunctions(m);
  for (const Function &f : m)
    if (!f.isDeclaration() && hasOrmixPersonality(f))
      padFindings(f, o, catching, out);
  // Notes are dropped here, after the checks, by the rule's own flag; the remaining findings keep
  // their order.
  std::vector<finding> kept;
  for (finding &f : out)
    if (o.pedantic || !isNote(f.kind))
      kept.push_back(std::move(f));
  return kept;
}

namespace {

// The globals a module uses as type names: its catch clauses, and the
// first word of the records it raises.
std::set<const GlobalVariable *> typeNames(const Module &m) {
  std::set<const GlobalVariable *> names;
  // Casts are stripped first because a name is often used through a cast to i8*. Values that are
  // not global variables are ignored, among them the null of a catch-all clause.
  auto add = [&](const Value *v) {
    if (auto *g = dyn_cast<GlobalVariable>(stripCasts(v)))
      names.insert(g);
  };
  // The record pointers passed to kRaise, with casts stripped. The instruction walk below matches
  // stores against this set, so it must be filled first.
  std::set<const Value *> raised;
  if (const Function *raise = m.getFunction(kRaise))
    for (const User *u : raise->users())
      if (auto *call = dyn_cast<CallBase>(u); call && call->arg_size() >= 1) {
        const Value *object = stripCasts(call->getArgOperand(0));
        raised.insert(object);
        // A record that is a constant global is never stored to, so its type name is taken from
        // the first field of the initializer.
        if (auto *g = dyn_cast<GlobalVariable>(object); g && g->hasInitializer())
          if (auto *record = dyn_cast<ConstantStruct>(g->getInitializer()))
            add(record->getOperand(0));
      }
  for (const Function &f : m)
    for (const BasicBlock &b : f)
      for (const Instruction &i : b) {
        if (auto *lp = dyn_cast<LandingPadInst>(&i)) {
          for (unsigned c = 0; c < lp->getNumClauses(); ++c)
            if (lp->isCatch(c))
              add(lp->getClause(c));
        } else if (auto *store = dyn_cast<StoreInst>(&i)) {
          // A store straight to the record's address writes its first word, the type name.
          if (raised.count(stripCasts(store->getPointerOperand())))
            add(store->getValueOperand());
        }
      }
  return names;
}

// Gives the text without its final NUL, or nullopt if this module only declares the global or its
// initializer is not a C string.
std::optional<std::string> cString(const GlobalVariable &g) {
  if (g.isDeclaration() || !g.hasInitializer())
    return std::nullopt;
  if (auto *data = dyn_cast<ConstantDataSequential>(g.getInitializer()))
    if (data->isCString())
      return data->getAsCString().str();
  return std::nullopt;
}

// The switch has no default, so compilers that check enum switches can report a linkage it lacks.
const char *linkageText(const GlobalValue &g) {
  switch (g.getLinkage()) {
  case GlobalValue::ExternalLinkage:
    return "external";
  case GlobalValue::AvailableExternallyLinkage:
    return "available_externally";
  case GlobalValue::LinkOnceAnyLinkage:
    return "linkonce";
  case GlobalValue::LinkOnceODRLinkage:
    return "linkonce_odr";
  case GlobalValue::WeakAnyLinkage:
    return "weak";
  case GlobalValue::WeakODRLinkage:
    return "weak_odr";
  case GlobalValue::AppendingLinkage:
    return "appending";
  case GlobalValue::InternalLinkage:
    return "internal";
  case GlobalValue::PrivateLinkage:
    return "private";
  case GlobalValue::ExternalWeakLinkage:
    return "extern_weak";
  case GlobalValue::CommonLinkage:
    return "common";
  }
  return "?";
}

// One definition in the whole process: weak for the linkers, and visible to
// the dynamic linker.
bool oneDefinition(const GlobalValue &g) {
  // Linkonce_odr with default visibility passes. The same linkage with hidden visibility fails,
  // since each shared object would keep its own copy, and so does external or internal linkage. A
  // comdat is not considered.
  return (g.hasLinkOnceLinkage() || g.hasWeakLinkage() || g.hasCommonLinkage()) && g.hasDefaultVisibility();
}

} // namespace

// `names` must run parallel to `modules`, because one index is used for both. With fewer than two
// modules there is nothing to compare.
std::vector<finding> verifyProgram(const std::vector<const Module *> &modules, const std::vector<std::string> &names) {
  std::vector<finding> out;
  if (modules.size() < 2)
    return out;
  struct definition {
    size_t module;
    const GlobalVariable *global;
  };
  // Definitions are grouped by the string's content, not by the global's symbol, so the same type
  // under two symbols still meets in one entry.
  std::map<std::string, std::vector<definition>> byText;
  std::vector<std::string> order;
  std::vector<std::set<const GlobalVariable *>> used;
  for (const Module *m : modules)
    used.push_back(typeNames(*m));
  for (size_t i = 0; i < modules.size(); ++i)
    for (const GlobalVariable *g : used[i])
      if (std::optional<std::string> text = cString(*g))
        if (byText.emplace(*text, std::vector<definition>()).second)
          order.push_back(*text);
  // Every definition of such a string that a module uses as a type name.
  for (size_t i = 0; i < modules.size(); ++i)
    for (const GlobalVariable *g : used[i])
      if (std::optional<std::string> text = cString(*g))
        byText[*text].push_back({i, g});
  for (const std::string &text : order) {
    const std::vector<definition> &defs = byText[text];
    // A set, because one module can hold several globals with the same text; those alone count as
    // one module and give no finding.
    std::set<size_t> inModules;
    bool wrong = false;
    for (const definition &d : defs) {
      inModules.insert(d.module);
      wrong = wrong || !oneDefinition(*d.global);
    }
    // One unsuitable definition is enough: linkonce_odr in one module and internal in another is
    // reported, with both listed, while linkonce_odr with default visibility in both is skipped.
    if (inModules.size() < 2 || !wrong)
      continue;
    std::string where;
    // Three definitions are joined as "A, B and C", two as "A and B".
    for (size_t i = 0; i < defs.size(); ++i) {
      const GlobalVariable &g = *defs[i].global;
      where += std::string(i == 0 ? "" : i + 1 == defs.size() ? " and " : ", ") + names[defs[i].module] + " (" +
               globalText(g) + ", " + linkageText(g) + (g.hasComdat() ? " comdat" : "") +
               (g.hasHiddenVisibility() ? " hidden" : g.hasProtectedVisibility() ? " protected" : "") + ")";
    }
    out.push_back({kind::typeNameLinkage, "", "type name \"" + text + "\"", "defined in " + where +
                                                                              ", not as one definition"});
  }
  return out;
}

// Adds to `names` without clearing it, and only after the last step that can fail, so a false
// return leaves the set as it was.
bool libraryNames(const std::string &path, std::set<std::string> &names, std::string &error) {
  using ELFT = object::ELF64LE;
  auto fail = [&](const std::string &why) {
    error = path + ": " + why;
    return false;
  };
  // This object owns the file's memory, which the section, symbol and string views below point
  // into, so it must outlive them.
  Expected<object::OwningBinary<object::Binary>> binary = object::createBinary(path);
  if (!binary)
    return fail(toString(binary.takeError()));
  auto *elf = dyn_cast<object::ELFObjectFile<ELFT>>(binary->getBinary());
  if (!elf)
    return fail("not a 64-bit little-endian ELF file");
  const object::ELFFile<ELFT> &file = elf->getELFFile();
  auto sections = file.sections();
  if (!sections)
    return fail(toString(sections.takeError()));
  const ELFT::Shdr *dynsym = nullptr, *versym = nullptr, *verneed = nullptr;
  for (const ELFT::Shdr &s : *sections) {
    if (s.sh_type == ELF::SHT_DYNSYM)
      dynsym = &s;
    else if (s.sh_type == ELF::SHT_GNU_versym)
      versym = &s;
    else if (s.sh_type == ELF::SHT_GNU_verneed)
      verneed = &s;
  }
  if (!dynsym || !versym || !verneed)
    return fail("no dynamic symbols with versions");
  auto needs = file.getVersionDependencies(*verneed);
  if (!needs)
    return fail(toString(needs.takeError()));
  std::map<unsigned, std::string> fileOf; // version index -> the file that defines it
  // LLVM 14 keeps the rest of the string table after each file name: the
  // name ends at its NUL.
  for (const object::VerNeed &n : *needs)
    for (const object::VernAux &a : n.AuxV)
      fileOf[a.Other] = n.File.c_str();
  auto symbols = file.symbols(dynsym);
  auto strings = file.getStringTableForSymtab(*dynsym);
  auto versions = file.template getSectionContentsAsArray<ELFT::Versym>(*versym);
  if (!symbols || !strings || !versions) {
    // The test above stops at the first failure, but LLVM wants each Expected checked before it is
    // destroyed, so all three errors are consumed.
    consumeError(symbols.takeError());
    consumeError(strings.takeError());
    consumeError(versions.takeError());
    return fail("unreadable dynamic symbols");
  }
  // Entry 0 of an ELF symbol table is the reserved null symbol. The version table runs parallel to
  // the symbols, so one index serves both.
  for (size_t i = 1; i < symbols->size() && i < versions->size(); ++i) {
    const ELFT::Sym &sym = (*symbols)[i];
    if (sym.st_shndx != ELF::SHN_UNDEF)
      continue;
    // The mask removes the hidden bit: 0x8003 becomes index 3, the key used in fileOf.
    auto it = fileOf.find((*versions)[i].vs_index & ELF::VERSYM_VERSION);
    if (it == fileOf.end() || it->second != "libc.so.6")
      continue;
    if (auto name = sym.getName(*strings))
      names.insert(name->str());
    else
      consumeError(name.takeError());
  }
  return true;
}

// The installed layout is tried first and so wins when both exist. Only readability is tested
// here; whether the file is a usable ELF library is left to libraryNames.
std::string findLibrary(const std::string &dir) {
  for (const char *relative : {ORMIX_VERIFY_LIBRARY_INSTALLED, ORMIX_VERIFY_LIBRARY_BUILD}) {
    const std::string candidate = dir + "/" + relative;
    if (access(candidate.c_str(), R_OK) == 0)
      return candidate;
  }
  return "";
}

} // namespace ormix_verify
