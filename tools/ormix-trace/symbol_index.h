// symbol_index.h - the symbol an address of a module lies in, found by
// binary search in tables built once per module (the module's symbols are
// read once, then each address costs O(log n)).
//
// The choice is libdwfl's (dwfl_module_addrinfo), which the names used to
// come from, address by address:
//   - only defined symbols with a name count, and no section, file or TLS
//     symbol;
//   - a symbol with a size holds [value, value + size); of those that hold
//     the address, a non-local one wins over any local one, then the one
//     that starts closest below it, then the stronger binding (global over
//     unique over weak), then the one that ends first, then the first in
//     the table (libdwfl also lets a symbol that starts further below win
//     by a stronger binding, depending on the table's order; not here);
//   - where none does, a symbol without a size (an assembly label) names
//     the addresses after it, the closest below (non-local ones first: the
//     locals are not looked at when a non-local label sits exactly at the
//     address), unless a sized symbol at or below the address ends after
//     the label.
#ifndef ORMIX_TRACE_SYMBOL_INDEX_H
#define ORMIX_TRACE_SYMBOL_INDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ormix_trace {

class symbol_index {
public:
  struct symbol {
    uint64_t value = 0, size = 0;
    int strength = 0; // 3 global, 2 unique, 1 weak, 0 local
    size_t id = 0;    // the caller's, handed back by find
  };
  static constexpr size_t none = static_cast<size_t>(-1);

  // The symbols, filtered already, in table order.
  explicit symbol_index(const std::vector<symbol> &symbols);
  symbol_index() = default;

  // The id of the symbol that names `address`, or `none`.
  size_t find(uint64_t address) const;

private:
  // [from, to) held by sized symbols, the best of them.
  struct span {
    uint64_t from, to;
    size_t best; // index into symbols_
  };
  // One group of symbols (the non-local ones, or the locals): the spans its
  // sized symbols hold, its labels by value, and the highest end of a sized
  // symbol that starts at or below each value.
  struct group {
    std::vector<span> spans;
    std::vector<size_t> labels;      // sizeless, by value; the best per value
    std::vector<uint64_t> starts;    // every symbol's value, sorted
    std::vector<uint64_t> reach;     // reach[i]: max value + size up to starts[i]
  };
  void build(group &g, const std::vector<size_t> &members);
  size_t sized(const group &g, uint64_t address) const;
  size_t label(const group &g, uint64_t address) const;
  uint64_t reach(const group &g, uint64_t address) const;
  // a is a better choice than b among symbols that both hold the address.
  bool better(size_t a, size_t b) const;

  std::vector<symbol> symbols_;
  group global_, local_;
};

} // namespace ormix_trace

#endif // ORMIX_TRACE_SYMBOL_INDEX_H
