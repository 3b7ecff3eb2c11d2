// tables.h - the exception tables of a program whose FDEs name
// __ormix_personality, decoded with the library's own readers (lsda.h,
// encoded_value.h) in the program's relocated image, with the section's
// bounds, and checked for what the library cannot use.
//
// readTables() reads every table once and keeps what it found: the header
// and call-site records of each fragment, the action chains the records
// name, the type entries the chains name (vaddrs, what they point to, their
// names), and the problems, each tied to the part it is about.  The dump
// (printTable) and the checks of `lsda --check` are written from these
// records; a command that adds findings of its own takes them as they are,
// without reading the bytes again.
#ifndef ORMIX_TRACE_TABLES_H
#define ORMIX_TRACE_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "names.h"

namespace ormix_trace {

// One call-site record of a fragment.
struct call_site {
  int number = 0;             // from 1, within its fragment
  uint64_t at = 0;            // vaddr of the record
  uint64_t start = 0;         // as stored: from the fragment's start
  uint64_t length = 0;
  uint64_t landingPad = 0;    // as stored: from the pad base; 0: no landing pad
  uint64_t actionValue = 0;   // 0: no action
  uint64_t padAddress = 0;    // vaddr of the landing pad; 0 without one
  std::string startName, endName; // the covered code [start, end), named
  std::string padName;        // the landing pad, named (or its hex vaddr)
  bool decides = false;       // it covers a pc of its fragment that no record before it covers
};

// One FDE's part of a table: its header and its call-site records.
struct table_fragment {
  frame_description fde;
  std::string name;           // the symbol at the fragment's start
  bool headerRead = false;    // false: the header itself is unusable
  uint8_t lpStartEncoding = 0, ttypeEncoding = 0, callSiteEncoding = 0;
  bool hasLpStart = false;
  uint64_t lpStart = 0;       // vaddr
  std::string lpStartName;    // named, or its hex vaddr
  bool hasTypeTable = false;
  uint64_t classInfo = 0;     // vaddr; 0 without a type table
  std::string classInfoName;
  uint32_t callSiteTableLength = 0;
  uint64_t callSiteTable = 0; // vaddr of the first record
  uint64_t actionTable = 0;   // vaddr: the end of the call-site table
  std::vector<call_site> callSites; // as far as they read
};

// One record of an action chain.
struct action_clause {
  uint64_t at = 0;            // vaddr of the record
  int64_t typeInfoOffset = 0; // > 0 catch type #n, 0 cleanup, < 0 filter
  int64_t actionOffset = 0;   // to the next record; 0 ends the chain
};

// The chain a call site's actionValue names, shared by the records that
// name the same value.
struct action_chain {
  uint64_t actionValue = 0;
  uint64_t at = 0;            // vaddr of its first record
  std::string atName;
  std::vector<action_clause> clauses; // as far as they read
  bool ends = false;          // false: a record could not be read, or the chain loops
};

// One type-table entry that a chain names.
struct type_slot {
  int64_t index = 0;          // from 1
  uint64_t at = 0;            // vaddr of the entry
  std::string atName;
  bool read = false;          // false: outside the table, or its slot outside the program
  bool catchAll = false;      // a null entry
  bool isName = false;        // points to a name string of this file
  std::string external;       // the symbol of another module the loader puts (or copies) there
  uint64_t target = 0;        // vaddr it points to, unless null or external
  std::string text;           // as the dump shows it: &"Name", &symbol, null (catch-all), ...
};

// What makes a table unusable for the library, tied to what it is about.
struct table_problem {
  enum kind_t {
    outsideSections,    // the table lies outside the program's sections
    unsupportedEncoding,// an encoding the readers do not take, or cannot use here
    pastSection,        // the header or its call-site table runs past the section
    slotOutside,        // an indirect value's slot lies outside the program
    overlongNumber,     // a LEB128 number too large for 64 bits
    callSiteTruncated,  // a record runs past the end of the call-site table
    padOutside,         // a landing pad outside the function, of a record that decides a pc
    actionOutside,      // an action record outside the table
    filterClause,       // an exception-specification filter
    chainLoops,         // an action chain that does not end
    typeOutside,        // a type entry outside the table
    notAName,           // a type entry that is not a name string
  } kind;
  std::string text;      // the line --check prints after "NAME:LSDA: "
  int fragment = -1;     // index into fragments, when it is a fragment's
  int callSite = 0;      // its record number, when it is a record's
  uint64_t actionValue = 0; // the chain's, when it is a chain's
  int64_t type = 0;      // the entry's index, when it is a type entry's
};

struct exception_table {
  std::string name;                     // NAME:LSDA of the first fragment
  std::vector<table_fragment> fragments;
  std::vector<action_chain> chains;     // by actionValue
  std::vector<type_slot> types;         // by index: the entries the chains name
  std::vector<table_problem> problems;  // in the order --check lists them
  // What the personality passes over without harm: records that decide no
  // pc (they overlap the ones before them, or lie outside their fragment),
  // or whose range runs beyond it.  The dump shows them; --pedantic lists them.
  std::vector<std::string> notes;

  // The entry of that index, if a chain names it.
  const type_slot *type(int64_t index) const;
};

struct table_listing {
  std::vector<exception_table> tables;
  std::vector<std::string> withoutTable; // functions with the personality but no LSDA
  std::string error;
};

// Every table of the program whose personality is __ormix_personality (or,
// for a lint of another personality's frames, the routine named; its tables
// have the same layout, and the problems are this library's).
table_listing readTables(module_names &names, const char *personality = "__ormix_personality");

// The dump of a table: its fragments' headers and records, its chains and
// types, and what makes it unusable.
void printTable(const exception_table &table, std::string &out);

// The landing-pad base that the table at `lsda` (a vaddr) names, if its
// header reads and names one.
bool tableLpStart(elf_module &module, uint64_t lsda, uint64_t &lpStart);

// The readable name of an encoding byte ("indirect pcrel sdata4").
std::string describeEncoding(uint8_t encoding);

} // namespace ormix_trace

#endif // ORMIX_TRACE_TABLES_H
