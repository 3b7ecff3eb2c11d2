// names.cpp - the names of addresses (see names.h for the notation).
#include "names.h"

#include <cstdio>

namespace ormix_trace {

// Turns a module's addresses into text, trying the symbol first, then the section, then a bare
// number or an empty string. Names inside an exception table begin with the function whose FDE
// points to that table, found through a map that the first such request fills. Where no FDE does,
// they fall back to the plain address.
std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

namespace {

std::string withOffset(const std::string &base, uint64_t offset) {
  return offset == 0 ? base : base + "+" + hex(offset);
}

} // namespace

std::string module_names::address(uint64_t vaddr) {
  const place p = module_.lookup(vaddr);
  if (!p.symbol.empty())
    return prefix_ + withOffset(p.symbol, p.offset);
  // Unlike a symbol's, a section's offset is written even when 0: .rodata+0x0.
  if (!p.section.empty())
    return prefix_ + p.section + "+" + hex(p.offset);
  return {};
}

// Leaves the prefix out because lsda and inTable add it themselves.
std::string module_names::owner(uint64_t vaddr) {
  const place p = module_.lookup(vaddr);
  if (!p.symbol.empty())
    return withOffset(p.symbol, p.offset);
  return hex(vaddr);
}

bool module_names::ownerOf(uint64_t lsda, std::string &name) {
  if (!ownersRead_) {
    ownersRead_ = true;
    // When several frames share a table, the first one names it.
    for (const frame_description &f : module_.frames())
      if (f.lsda != 0 && !owners_.count(f.lsda))
        owners_[f.lsda] = owner(f.start);
  }
  auto it = owners_.find(lsda);
  if (it == owners_.end())
    return false;
  name = it->second;
  return true;
}

std::string module_names::lsda(uint64_t lsda) {
  std::string name;
  if (ownerOf(lsda, name))
    return prefix_ + name + ":LSDA";
  return address(lsda);
}

std::string module_names::inTable(uint64_t lsda, uint64_t vaddr) {
  std::string name;
  // With main's table at 0x2100, 0x2113 gives main:LSDA+0x13; the vaddr >= lsda test keeps the
  // subtraction from wrapping.
  if (vaddr >= lsda && ownerOf(lsda, name))
    return prefix_ + withOffset(name + ":LSDA", vaddr - lsda);
  return address(vaddr);
}

std::string module_names::typeString(uint64_t vaddr) {
  if (auto text = module_.stringAt(vaddr))
    return prefix_ + "&\"" + *text + "\"";
  return {};
}

std::string module_names::typeValue(uintptr_t imageValue, bool *isName) {
  if (isName)
    *isName = false;
  // Tested before vaddrOf, since another module's symbol has no vaddr in this file.
  if (const std::string *external = module_.externalSymbol(imageValue))
    return "&" + *external;
  const uint64_t vaddr = module_.vaddrOf(imageValue);
  std::string text = typeString(vaddr);
  if (!text.empty()) {
    if (isName)
      *isName = true;
    return text;
  }
  std::string where = address(vaddr);
  return where.empty() ? hex(vaddr) : where;
}

} // namespace ormix_trace
