// lint_cxx_types.cpp - this language's type names under the C++ personality.
//
// Rule: a function whose FDE names the C++ personality
// (__gxx_personality_v0) must name only C++ types (std::type_info objects,
// _ZTI symbols) in its catch clauses.  A type-table entry that is one of
// this language's type-name strings is a function that should have named
// __ormix_personality: when an exception's search reaches that frame, the
// C++ personality reads the string as a std::type_info, calls through a
// "virtual table" made of its characters, and the program dies by a signal
// inside the C++ runtime.  The table has the layout the library reads
// (tables.h reads it), so its entries are judged as this library's would
// be: a name string of this module, or another module's symbol that is not
// a C++ type_info.
#include <cstring>
#include <set>

#include "binary_lints.h"
#include "names.h"
#include "tables.h"

namespace ormix_trace {

namespace {

constexpr const char kCxxPersonality[] = "__gxx_personality_v0";

bool isTypeInfoSymbol(const std::string &name) { return name.compare(0, 4, "_ZTI") == 0; }

// A type_info of the module at vaddr: a _ZTI symbol there, or (a stripped
// module) an object whose first word is its virtual-table pointer, which
// the loader fills or which points into the module (a copy of the C++
// runtime's table, or its own).  A name string's first word is text.
bool typeInfoAt(elf_module &e, uint64_t vaddr) {
  for (const std::vector<elf_symbol> *table : {&e.dynamicSymbols(), &e.staticSymbols()})
    for (const elf_symbol &s : *table)
      if (s.defined && s.value == vaddr && isTypeInfoSymbol(s.name))
        return true;
  if (e.relocationSymbol(vaddr) != nullptr || !e.inImage(e.imageAt(vaddr), sizeof(uint64_t)))
    return true;
  uint64_t word;
  std::memcpy(&word, e.imageAt(vaddr), sizeof word);
  const auto inModule = [&](uint64_t v) { return v >= e.low() && v < e.high(); };
  return e.externalSymbol(static_cast<uintptr_t>(word)) != nullptr || inModule(word) ||
         inModule(word - e.imageBias());
}

} // namespace

void cxxTypeFindings(program_module &m, std::vector<std::string> &out) {
  module_names names(*m.elf, "");
  const table_listing listing = readTables(names, kCxxPersonality);
  if (!listing.error.empty())
    return; // the tables of this library's own frames report it
  for (const exception_table &table : listing.tables) {
    const std::string function = table.fragments.front().name;
    std::set<std::string> seen;
    for (const type_slot &t : table.types) {
      if (!t.read || t.catchAll || !seen.insert(t.text).second)
        continue;
      const bool ours = t.isName ? !typeInfoAt(*m.elf, t.target)
                                 : !t.external.empty() && !isTypeInfoSymbol(t.external) &&
                                       t.external.find('+') == std::string::npos;
      if (ours)
        out.push_back(m.name + ": " + function + ": has the C++ personality (" + kCxxPersonality +
                      ") but its catch clause " + t.text +
                      " names a type of this language, not a C++ type_info: the C++ personality will "
                      "read the name as a type_info and crash in the search; name __ormix_personality "
                      "as its personality");
    }
  }
}

} // namespace ormix_trace
