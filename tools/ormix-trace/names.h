// names.h - how ormix-trace writes an address of one module:
//
//   main+0x29             code or data: the symbol it lies in, and the offset
//   main                  the start of a symbol
//   .rodata+0x10          no symbol covers it: its section, and the offset
//   main:LSDA             the exception table (LSDA) that main's FDE names
//   main:LSDA+0x13        a byte of that table
//   &"ValueError"         a type identity: the address of that name string
//   libplug.so!name       any of these, in a module other than the program
//
// All of them in the file's own addresses (vaddrs).
#ifndef ORMIX_TRACE_NAMES_H
#define ORMIX_TRACE_NAMES_H

#include <cstdint>
#include <map>
#include <string>

#include "elf_module.h"

namespace ormix_trace {

std::string hex(uint64_t v);

class module_names {
public:
  // `prefix` goes in front of every name ("" for the program itself).
  module_names(elf_module &module, std::string prefix) : module_(module), prefix_(std::move(prefix)) {}

  elf_module &module() { return module_; }
  // Empty when the address lies in no section of the file.
  std::string address(uint64_t vaddr);
  // The symbol at a fragment's start, bare: the table's owner name.
  std::string owner(uint64_t vaddr);
  // "F:LSDA" when an FDE of function F names the table at `lsda`.
  std::string lsda(uint64_t lsda);
  // A byte of the table at `lsda`.
  std::string inTable(uint64_t lsda, uint64_t vaddr);
  // A type-table value as the library's readers returned it in the image:
  // &"Name", &symbol of another module, or the address it points to.
  std::string typeValue(uintptr_t imageValue, bool *isName = nullptr);
  // The type-identity string at vaddr of the loaded module: &"Name", or empty.
  std::string typeString(uint64_t vaddr);

private:
  bool ownerOf(uint64_t lsda, std::string &name);

  elf_module &module_;
  std::string prefix_;
  bool ownersRead_ = false;
  std::map<uint64_t, std::string> owners_; // LSDA vaddr -> owner fragment
};

} // namespace ormix_trace

#endif // ORMIX_TRACE_NAMES_H
