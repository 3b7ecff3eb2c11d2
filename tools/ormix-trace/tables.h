// tables.h - the exception tables of a program whose FDEs name
// __ormix_personality, decoded with the library's own readers (lsda.h,
// encoded_value.h) in the program's relocated image, and checked for what
// the library cannot use.
#ifndef ORMIX_TRACE_TABLES_H
#define ORMIX_TRACE_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "names.h"

namespace ormix_trace {

struct table_fragment {
  frame_description fde;
  std::string name;          // the symbol at the fragment's start
  bool headerRead = false;   // false: the header itself is unusable
  uint8_t lpStartEncoding = 0, ttypeEncoding = 0, callSiteEncoding = 0;
  bool hasLpStart = false;
  uint64_t lpStart = 0;      // vaddr
  uint64_t classInfo = 0;    // vaddr; 0 without a type table
  uint32_t callSiteTableLength = 0;
  uint64_t actionTable = 0;  // vaddr: the end of the call-site table
  std::vector<std::string> header;  // the header fields, written out
  std::vector<std::string> records; // the call-site records, written out
};

struct exception_table {
  std::string name;                     // NAME:LSDA of the first fragment
  std::vector<table_fragment> fragments;
  std::vector<std::string> body;        // action chains and type entries
  std::vector<std::string> problems;
};

struct table_listing {
  std::vector<exception_table> tables;
  std::vector<std::string> withoutTable; // functions with the personality but no LSDA
  std::string error;
};

// Every table of the program whose personality is __ormix_personality.
table_listing readTables(module_names &names);

// The header lines of a table, its fragments and records, its chains and
// types (and, with `problems`, what makes it unusable).
void printTable(const exception_table &table, bool problems, std::string &out);

// The landing-pad base that the table at `lsda` (a vaddr) names, if its
// header reads and names one.
bool tableLpStart(elf_module &module, uint64_t lsda, uint64_t &lpStart);

// The readable name of an encoding byte ("indirect pcrel sdata4").
std::string describeEncoding(uint8_t encoding);

} // namespace ormix_trace

#endif // ORMIX_TRACE_TABLES_H
