// elf_module.h - one ELF file of a program, as ormix-trace reads it: names
// for its addresses (libdwfl), a copy of its loaded image with its dynamic
// relocations applied, the frame descriptions of its .eh_frame, and, for
// the lint, its symbol tables and what its dynamic section says.
//
// Addresses here are the file's own virtual addresses ("vaddr"), as the
// link put them; a loaded module adds its load bias to them.
#ifndef ORMIX_TRACE_ELF_MODULE_H
#define ORMIX_TRACE_ELF_MODULE_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <elfutils/libdwfl.h>
#include <gelf.h>

#include "symbol_index.h"

namespace ormix_trace {

// One FDE of .eh_frame.
struct frame_description {
  uint64_t start = 0, end = 0; // the code it covers, [start, end)
  bool hasPersonality = false;
  std::string personality;     // the routine's name, as far as it resolves
  uint64_t lsda = 0;           // 0: no exception table
};

// Where a code or data address lies, for the reader.
struct place {
  std::string symbol;          // empty when no symbol covers the address
  uint64_t offset = 0;         // from the symbol, or from the section
  std::string section;         // when no symbol covers it
  bool known() const { return !symbol.empty() || !section.empty(); }
};

// One entry of a symbol table, .dynsym or .symtab.
struct elf_symbol {
  std::string name;
  uint64_t value = 0, size = 0;
  unsigned char binding = STB_LOCAL, type = STT_NOTYPE, visibility = STV_DEFAULT;
  bool defined = false;        // a definition of this file (not SHN_UNDEF)
  // Dynamic symbols only: the version it needs of another file
  // (.gnu.version_r), such as GLIBC_2.2.5 of libc.so.6; empty if none.
  std::string versionFile, version;
};

// What the dynamic section says about loading, as written ($ORIGIN left in).
struct dynamic_entries {
  std::vector<std::string> needed; // DT_NEEDED, in order
  std::string soname;
  bool hasRpath = false, hasRunpath = false;
  std::string rpath, runpath;
  bool noDefaultLibraries = false; // DF_1_NODEFLIB
};

struct source_line {
  std::string file;
  int line = 0, column = 0;
};

class elf_module {
public:
  // Opens PATH; on failure returns null and sets `error`.
  static std::unique_ptr<elf_module> open(const std::string &path, std::string &error);
  ~elf_module();
  elf_module(const elf_module &) = delete;
  elf_module &operator=(const elf_module &) = delete;

  const std::string &path() const { return path_; }
  bool isExecutable() const { return ehdr_.e_type == ET_EXEC; }
  unsigned machine() const { return ehdr_.e_machine; } // EM_X86_64 or EM_AARCH64
  uint64_t low() const { return low_; }   // the span of the loadable segments
  uint64_t high() const { return high_; }

  place lookup(uint64_t vaddr);
  std::optional<source_line> sourceLine(uint64_t vaddr);
  // The allocated section holding vaddr, or empty; its file-backed end, and
  // whether it holds code.
  std::string sectionAt(uint64_t vaddr, uint64_t *sectionStart = nullptr, uint64_t *sectionEnd = nullptr,
                        bool *code = nullptr);

  // The loaded image: the segments' bytes at vaddr + imageBias() in this
  // process, with the dynamic relocations applied as if the module had been
  // loaded there.  Exception tables are read through it with the library's
  // own readers.  Null (and `imageError()` says why) if it cannot be built.
  const uint8_t *image();
  const std::string &imageError() const { return imageError_; }
  uintptr_t imageBias() const { return imageBias_; }
  bool inImage(const void *p, size_t size) const;
  const uint8_t *imageAt(uint64_t vaddr) const {
    return reinterpret_cast<const uint8_t *>(vaddr + imageBias_);
  }
  uint64_t vaddrOf(uintptr_t imageAddress) const { return imageAddress - imageBias_; }
  // A word that the loader fills with the address of a symbol of another
  // module reads, in the image, as a placeholder address; this names it.
  const std::string *externalSymbol(uintptr_t imageValue) const;
  // The symbol a relocated word at vaddr refers to, if a relocation names one.
  const std::string *relocationSymbol(uint64_t vaddr) const;

  // The NUL-terminated string at vaddr in the image, if there is one: not in
  // code, ending within its section, printable ASCII or UTF-8.
  std::optional<std::string> stringAt(uint64_t vaddr);

  // A word of the image that a copy relocation fills, at load, with another
  // module's object: that object's symbol.  (Needs image().)
  const std::string *copyRelocation(uint64_t vaddr) const;
  // The addresses of this file that the dynamic relocations write into the
  // image's words.  (Needs image().)
  const std::vector<uint64_t> &relocatedAddresses() const { return relocatedAddresses_; }

  // How the frame that the code at vaddr runs in keeps its return address,
  // by the module's call-frame information (.eh_frame): the CFA is
  // register `cfaRegister` (DWARF numbering) plus `cfaOffset`; the return
  // address is saved at CFA + `slot` when `saved`, else still in its
  // register.  False when no FDE covers vaddr or its rules are of another
  // kind (an expression, a register other than its own).
  struct return_rule {
    unsigned cfaRegister = 0;
    int64_t cfaOffset = 0;
    bool saved = false;
    int64_t slot = 0;
  };
  bool returnRule(uint64_t vaddr, return_rule &rule);

  const std::vector<frame_description> &frames();
  const std::string &framesError() const { return framesError_; }

  // The symbol tables, in table order; .symtab is empty when stripped.
  const std::vector<elf_symbol> &dynamicSymbols();
  const std::vector<elf_symbol> &staticSymbols();
  // The entries of a table whose value is vaddr, in table order (found by
  // binary search in an index built once).
  std::vector<const elf_symbol *> dynamicSymbolsAt(uint64_t vaddr);
  std::vector<const elf_symbol *> staticSymbolsAt(uint64_t vaddr);
  const dynamic_entries &dynamic();

private:
  elf_module() = default;
  bool buildImage();
  void readFrames();
  void readSymbols();
  void readDynamic();
  void indexSymbols();

  std::string path_;
  int fd_ = -1;
  Elf *elf_ = nullptr;
  GElf_Ehdr ehdr_{};
  Dwfl *dwfl_ = nullptr;
  Dwfl_Module *mod_ = nullptr;
  uint64_t low_ = 0, high_ = 0;

  bool imageTried_ = false;
  void *mapping_ = nullptr;
  size_t mappingSize_ = 0;
  void *placeholders_ = nullptr;
  size_t placeholdersSize_ = 0;
  uintptr_t imageBias_ = 0;
  std::string imageError_;
  std::map<uintptr_t, std::string> externals_;   // placeholder -> symbol
  std::map<uint64_t, std::string> relocations_;  // vaddr of a word -> symbol
  std::map<uint64_t, std::string> copies_;       // vaddr of a copy -> symbol
  std::vector<uint64_t> relocatedAddresses_;

  // The symbols libdwfl reads for the module (its symbol table, or its
  // separate debug file's), indexed once for lookup().
  struct named_symbol {
    const char *name;
    uint64_t value;
    const char *section; // of the symbol's own file; null if unknown
  };
  bool symbolsIndexed_ = false;
  std::vector<named_symbol> namedSymbols_;
  symbol_index symbolIndex_;

  bool framesRead_ = false;
  std::vector<frame_description> frames_;
  std::string framesError_;

  bool symbolsRead_ = false;
  std::vector<elf_symbol> dynamicSymbols_, staticSymbols_;
  std::vector<size_t> dynamicByValue_, staticByValue_; // indexes, by (value, index)
  bool dynamicRead_ = false;
  dynamic_entries dynamic_;
};

// C++ names read better demangled; anything else is returned as it is.
std::string demangle(const char *name);

} // namespace ormix_trace

#endif // ORMIX_TRACE_ELF_MODULE_H
