// check.cpp - the findings of `ormix-trace check` (check.h lists them),
// written from the decoded tables (tables.h) and the modules' symbol tables.
#include "check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "binary_lints.h"
#include "names.h"
#include "tables.h"

namespace ormix_trace {

namespace {

constexpr const char kPersonality[] = "__ormix_personality";
constexpr const char kLibc[] = "libc.so.6";
constexpr unsigned char kUniqueBinding = 10; // STB_GNU_UNIQUE

// A definition other modules bind to.  One with a version needed from
// another file is that file's object, copied into this one.
bool exported(const elf_symbol &s) {
  return s.defined && s.binding != STB_LOCAL && (s.visibility == STV_DEFAULT || s.visibility == STV_PROTECTED) &&
         s.versionFile.empty();
}

bool importsPersonality(program_module &m) {
  for (const elf_symbol &s : m.elf->dynamicSymbols())
    if (!s.defined && s.name == kPersonality)
      return true;
  return false;
}

// Raises or passes on exceptions of the language (imports __ormix_raise or
// __ormix_reraise), or names the personality: the modules whose type names
// are types.
bool usesLibrary(program_module &m) {
  for (const elf_symbol &s : m.elf->dynamicSymbols())
    if (!s.defined && (s.name == "__ormix_raise" || s.name == "__ormix_reraise" || s.name == kPersonality))
      return true;
  return false;
}

// Imports the personality, or names it in its frames, which it can only
// with a symbol of that name (its own copy of the routine).
bool namesPersonality(program_module &m) {
  if (importsPersonality(m))
    return true;
  bool symbol = false;
  for (const std::vector<elf_symbol> *table : {&m.elf->dynamicSymbols(), &m.elf->staticSymbols()})
    for (const elf_symbol &s : *table)
      symbol = symbol || s.name == kPersonality;
  if (!symbol)
    return false;
  for (const frame_description &f : m.elf->frames())
    if (f.hasPersonality && f.personality == kPersonality)
      return true;
  return !m.elf->framesError().empty(); // the table reading says what is wrong
}

// How a module defines the type name at a vaddr of its own.
enum class linkage {
  oneDefinition, // exported, weak (linkonce_odr) or unique, default visibility
  strong,        // exported, not weak
  protectedOnly, // exported, protected: the module's own references stay its own
  notExported,   // a global symbol that is not in the dynamic symbol table
  local,         // a local symbol, or none (private)
};

linkage linkageAt(program_module &m, uint64_t vaddr) {
  bool strong = false, isProtected = false;
  for (const elf_symbol *s : m.elf->dynamicSymbolsAt(vaddr)) {
    if (!exported(*s))
      continue;
    if (s->visibility == STV_PROTECTED)
      isProtected = true;
    else if (s->binding == STB_WEAK || s->binding == kUniqueBinding)
      return linkage::oneDefinition;
    else
      strong = true;
  }
  if (isProtected)
    return linkage::protectedOnly;
  if (strong)
    return linkage::strong;
  for (const elf_symbol *s : m.elf->staticSymbolsAt(vaddr))
    if (s->defined && s->binding != STB_LOCAL && s->visibility == STV_DEFAULT)
      return linkage::notExported;
  return linkage::local;
}

const char *describe(linkage l) {
  switch (l) {
  case linkage::oneDefinition:
    return "weak, exported";
  case linkage::strong:
    return "exported, not weak";
  case linkage::protectedOnly:
    return "protected";
  case linkage::notExported:
    return "not exported";
  case linkage::local:
    break;
  }
  return "local";
}

// "a", "a and b", "a, b and c"
std::string listed(const std::vector<std::string> &items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return out;
}

// One module's definition of a type name.
struct definition {
  size_t module;
  uint64_t vaddr;
  bool operator<(const definition &o) const { return module != o.module ? module < o.module : vaddr < o.vaddr; }
};

// A checked module's tables, and the type names its catch clauses name.
struct checked_module {
  size_t index;
  table_listing listing;
};

// The findings on one module's tables: the problems of the tables, and,
// in a shared object, catch clauses of types local to it; and the notes:
// functions that name the personality without a landing pad.
//
// A type local to the executable splits nothing by itself: an exception of
// that type can only come from the executable, which raises the same
// address.  Another definition of the name is what splits it, and
// typeFindings names those, wherever they are.  A shared object is built
// to be loaded with modules that are not in the set: one that raises the
// type will not have its exception caught here.
void tableFindings(program_module &m, bool sharedObject, const table_listing &listing,
                   std::vector<std::string> &out, std::vector<std::string> &notes) {
  const std::string in = m.name + ": ";
  const std::string noPad = ": the unwinder calls the personality for its frames in both phases, for nothing; "
                            "name the personality only on functions with landing pads";
  for (const exception_table &table : listing.tables) {
    const std::string function = table.fragments.front().name;
    for (const table_problem &p : table.problems)
      out.push_back(in + table.name + ": " + p.text);
    if (table.problems.empty()) {
      bool pad = false;
      for (const table_fragment &f : table.fragments)
        for (const call_site &s : f.callSites)
          pad = pad || s.landingPad != 0;
      if (!pad)
        notes.push_back(in + function + ": names " + kPersonality + " but no call site of its table has a landing pad" +
                        noPad);
    }
    if (!sharedObject)
      continue;
    std::set<uint64_t> seen;
    for (const type_slot &t : table.types) {
      if (!t.read || !t.isName || !seen.insert(t.target).second)
        continue;
      const linkage l = linkageAt(m, t.target);
      const std::string clause = in + function + ": catch clause " + t.text + " names a type ";
      const std::string unmatched = ": no exception raised by another module can match it; ";
      if (l == linkage::notExported)
        out.push_back(clause + "that " + m.name + " does not export" + unmatched + "export the name");
      else if (l == linkage::local)
        out.push_back(clause + "local to " + m.name + " (a private or internal name)" + unmatched +
                      "emit type names as linkonce_odr comdat (default visibility)");
    }
  }
  for (const std::string &name : listing.withoutTable)
    notes.push_back(in + name + ": names " + kPersonality + " but has no exception table" + noPad);
}

// The type names that have more than one definition: in several modules,
// not as one definition, or twice in one module (a private copy in each of
// two object files, which the linker keeps apart).  The names are those
// that catch clauses of the checked modules name; their definitions are
// looked for in every module that uses the library.
void typeFindings(std::vector<program_module> &modules, const std::vector<checked_module> &checked,
                  std::vector<std::string> &out) {
  // The names: the texts of the strings that catch clauses name.
  std::map<std::string, std::set<definition>> defined;
  std::vector<std::string> order;
  auto define = [&](const std::string &text, size_t module, uint64_t vaddr) {
    auto it = defined.find(text);
    if (it != defined.end())
      it->second.insert({module, vaddr});
  };
  for (const checked_module &c : checked)
    for (const exception_table &table : c.listing.tables)
      for (const type_slot &t : table.types)
        if (t.read && t.isName)
          if (std::optional<std::string> text = modules[c.index].elf->stringAt(t.target)) {
            if (defined.emplace(*text, std::set<definition>()).second)
              order.push_back(*text);
            define(*text, c.index, t.target);
          }
  if (defined.empty())
    return;
  // Their definitions in each module: what its clauses name, its symbols
  // that label such a string, and the addresses of such strings that its
  // relocations write (a payload in data).
  std::set<size_t> searched;
  for (const checked_module &c : checked)
    searched.insert(c.index);
  for (size_t i = 0; i < modules.size(); ++i)
    if (usesLibrary(modules[i]))
      searched.insert(i);
  for (size_t index : searched) {
    elf_module &e = *modules[index].elf;
    auto consider = [&](uint64_t vaddr, uint64_t size) {
      std::optional<std::string> text = e.stringAt(vaddr);
      if (text && (size == 0 || size == text->size() + 1))
        define(*text, index, vaddr);
    };
    for (const std::vector<elf_symbol> *table : {&e.dynamicSymbols(), &e.staticSymbols()})
      for (const elf_symbol &s : *table)
        if (s.defined && (s.type == STT_OBJECT || s.type == STT_NOTYPE) && s.value != 0)
          consider(s.value, s.size);
    for (uint64_t vaddr : e.relocatedAddresses())
      consider(vaddr, 0);
  }

  for (const std::string &text : order) {
    const std::set<definition> &defs = defined[text];
    std::vector<std::string> where;
    bool wrong = false, unexported = false, notWeak = false, copies = false;
    for (auto d = defs.begin(); d != defs.end();) {
      // A module's definitions, the worst first.
      const size_t module = d->module;
      linkage worst = linkage::oneDefinition;
      size_t count = 0;
      for (; d != defs.end() && d->module == module; ++d, ++count) {
        const linkage l = linkageAt(modules[module], d->vaddr);
        if (static_cast<int>(l) > static_cast<int>(worst))
          worst = l;
      }
      wrong = wrong || worst != linkage::oneDefinition;
      copies = copies || count > 1;
      if (worst == linkage::notExported && module == 0)
        unexported = true;
      else if (worst != linkage::oneDefinition)
        notWeak = true;
      where.push_back(modules[module].name + " (" + describe(worst) +
                      (count > 1 ? ", " + std::to_string(count) + " copies" : "") + ")");
    }
    if (!copies && (where.size() < 2 || !wrong))
      continue;
    std::vector<std::string> fixes;
    if (notWeak)
      fixes.push_back("emit type names as linkonce_odr comdat (default visibility)");
    if (unexported)
      fixes.push_back("link the executable with -rdynamic");
    out.push_back("&\"" + text + "\": defined in " + listed(where) +
                  ", not as one definition: each is a type of its own, and a clause that names one does not "
                  "catch an exception raised with another; " + listed(fixes));
  }
}

// The program's exports that libormix_support takes from the C library.
bool libcNameFindings(std::vector<program_module> &modules, std::vector<std::string> &out, std::string &error,
                      bool needed) {
  int library = -1;
  for (size_t i = 0; i < modules.size() && library < 0; ++i)
    for (const elf_symbol &s : modules[i].elf->dynamicSymbols())
      if (s.name == kPersonality && exported(s))
        library = static_cast<int>(i);
  if (library < 0) {
    if (needed)
      error = "libormix_support not found: no module of " + modules[0].name + " defines " + kPersonality;
    return !needed;
  }
  std::set<std::string> fromLibc;
  for (const elf_symbol &s : modules[library].elf->dynamicSymbols())
    if (!s.defined && s.versionFile == kLibc)
      fromLibc.insert(s.name);
  for (size_t i = 0; i < modules.size(); ++i) {
    program_module &m = modules[i];
    if (!m.global || m.elf->dynamic().soname == kLibc || m.name == kLibc)
      break;
    if (static_cast<int>(i) == library)
      continue;
    // In the order of the definitions, not of .dynsym, whose order is the
    // linker's hash table's and differs from one target to another.
    std::vector<const elf_symbol *> defined;
    for (const elf_symbol &s : m.elf->dynamicSymbols())
      if (exported(s) && fromLibc.count(s.name))
        defined.push_back(&s);
    std::sort(defined.begin(), defined.end(), [](const elf_symbol *a, const elf_symbol *b) {
      return a->value != b->value ? a->value < b->value : a->name < b->name;
    });
    for (const elf_symbol *d : defined) {
      const elf_symbol &s = *d;
      out.push_back(m.name + ": " + s.name + ": defines " + s.name + ", which " + modules[library].name +
                    (s.type == STT_FUNC ? " calls" : " uses") + " in " + kLibc + ": the library would " +
                    (s.type == STT_FUNC ? "call" : "use") + " this one instead; mangle the " +
                    (s.type == STT_FUNC ? "function" : "name") + " or give it internal linkage");
    }
  }
  return true;
}

} // namespace

check_result checkModules(std::vector<program_module> &modules) {
  check_result result;
  std::vector<checked_module> checked;
  bool personalityNeeded = false;
  std::vector<std::string> perModule;
  for (size_t i = 0; i < modules.size(); ++i) {
    program_module &m = modules[i];
    if (!m.named && !namesPersonality(m))
      continue;
    personalityNeeded = personalityNeeded || importsPersonality(m);
    module_names names(*m.elf, "");
    checked.push_back({i, readTables(names)});
    if (!checked.back().listing.error.empty()) {
      result.error = m.name + ": " + checked.back().listing.error;
      return result;
    }
    tableFindings(m, i != 0 || !m.elf->dynamic().soname.empty(), checked.back().listing, result.findings,
                  result.notes);
    resumeFindings(m, result.findings);
    cxxTypeFindings(m, result.findings);
    shadowedClauseNotes(m, checked.back().listing, result.notes);
  }
  result.checked = checked.size();
  if (!libcNameFindings(modules, result.findings, result.error, personalityNeeded))
    return result;
  typeFindings(modules, checked, result.findings);
  return result;
}

std::vector<std::string> cLibraryNameFindings(std::vector<program_module> &modules) {
  std::vector<std::string> out;
  std::string error;
  libcNameFindings(modules, out, error, false);
  return out;
}

int checkCommand(const std::string &program, const std::vector<std::string> &modules, bool pedantic,
                 const std::string &root) {
  std::vector<program_module> loaded;
  std::string error;
  if (!loadModules(program, modules, loaded, error, root)) {
    std::fprintf(stderr, "ormix-trace: %s\n", error.c_str());
    return 2;
  }
  const check_result result = checkModules(loaded);
  if (!result.error.empty()) {
    std::fprintf(stderr, "ormix-trace: %s\n", result.error.c_str());
    return 2;
  }
  std::string out;
  for (const std::string &line : result.findings)
    out += line + "\n";
  if (pedantic)
    for (const std::string &line : result.notes)
      out += "note: " + line + "\n";
  const size_t n = result.findings.size();
  out += std::to_string(result.checked) + (result.checked == 1 ? " module" : " modules") + " checked, " +
         std::to_string(n) + (n == 1 ? " finding" : " findings");
  if (pedantic)
    out += ", " + std::to_string(result.notes.size()) + (result.notes.size() == 1 ? " note" : " notes");
  out += "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return n > 0 ? 1 : 0;
}

} // namespace ormix_trace
