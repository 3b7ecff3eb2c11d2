// annotate.h - the trace lines of a running program, with names for their
// addresses.
//
// The library's trace lines (fixed formats, one per step) name code, its
// exception tables and type identities by address.  The annotator knows
// where each module of the program was loaded (the audit records) and
// rewrites each address in its module's notation (names.h); every other
// byte of the line, and every line that is not one of the library's, stays
// as it was.  Lines are annotated in the order the program wrote them; the
// personality's lines after an `lsda=` line are read against that table.
// Each of the library's lines also goes to the warnings (warnings.h), whose
// lines the caller takes after the line that gave them.
#ifndef ORMIX_TRACE_ANNOTATE_H
#define ORMIX_TRACE_ANNOTATE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "names.h"
#include "warnings.h"

namespace ormix_trace {

class trace_annotator {
public:
  // raw: keep each line as it is and add the names after it.
  explicit trace_annotator(bool raw) : raw_(raw) {}

  // One record of the audit helper (without its NUL).
  void record(const std::string &text);
  // One line of the program's stderr, without its newline.
  std::string line(const std::string &text);
  // The warnings the lines so far gave, whole lines; empties them.
  std::string takeWarnings();
  // The program exited (it was not killed by a signal).
  void programExited();
  // One line of the program's stdout, without its newline: in an
  // uncaught-exception report, "at 0xADDRESS+0xOFFSET" names its address.
  std::string reportLine(const std::string &text);
  // A trace line came while no module was known (the helper was not
  // loaded: a static or set-user-ID program).
  bool namedNothing() const { return sawTraceLine_ && !sawModules_; }

private:
  struct loaded {
    uint64_t bias, low, high; // [low, high) at run time
    std::string path;
    bool main;
    bool unloaded;
    module_names *names;
  };
  struct located {
    const loaded *module = nullptr;
    module_names *names = nullptr;
    uint64_t vaddr = 0;
  };
  // A name to put in place of text.substr(at, length).
  struct replacement {
    size_t at, length;
    std::string name;
  };
  // The line with its names: in place of the addresses, or after it (raw).
  std::string rewrite(const std::string &text, const std::vector<replacement> &names,
                      const std::string &source) const;
  // What a line's address is named, kept for the next line that has it: a
  // long trace names the same few addresses again and again.
  enum class lookup_kind { code, source, lsda, table, type };
  struct cache_key {
    lookup_kind kind;
    uint64_t address, context; // context: the table of a table byte
    bool operator==(const cache_key &o) const {
      return kind == o.kind && address == o.address && context == o.context;
    }
  };
  struct cache_key_hash {
    size_t operator()(const cache_key &k) const {
      return std::hash<uint64_t>()(k.address * 0x9e3779b97f4a7c15ull ^ k.context) + static_cast<size_t>(k.kind);
    }
  };
  struct cached_name {
    std::string name;
    bool haveLpStart = false; // lsda: the table's lpStart, at run time
    uint64_t lpStart = 0;
  };
  template <typename Compute>
  const cached_name &cached(lookup_kind kind, uint64_t address, uint64_t context, Compute compute);

  located find(uint64_t address);
  std::string code(uint64_t address);
  std::string sourceOf(uint64_t address);
  std::string sourceLineOf(uint64_t address);
  // The module an address lies in, for a warning: its file name, or
  // "the executable NAME"; empty when it lies in none.
  std::string moduleOf(uint64_t address);

  bool raw_;
  bool sawModules_ = false;
  bool sawTraceLine_ = false;
  uint64_t stackLow_ = 0, stackHigh_ = 0;
  std::vector<loaded> modules_;
  std::map<std::string, std::unique_ptr<elf_module>> files_;
  std::map<std::string, std::unique_ptr<module_names>> names_;
  // Emptied when a module comes or goes, and when it holds kCacheLimit
  // names (a program of many addresses costs lookups, not memory).
  static constexpr size_t kCacheLimit = 1 << 16;
  std::unordered_map<cache_key, cached_name, cache_key_hash> cache_;

  // The personality call being read.
  bool haveLsda_ = false, haveFuncStart_ = false, haveLpStart_ = false;
  uint64_t lsda_ = 0, funcStart_ = 0, lpStart_ = 0;

  trace_warnings warnings_;
  std::string warningLines_;
  bool inReport_ = false; // the stdout lines read are an uncaught-exception report
};

} // namespace ormix_trace

#endif // ORMIX_TRACE_ANNOTATE_H
