// Unit tests of ormix-trace's symbol index: which symbol names an address.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "symbol_index.h"

namespace {

using ormix_trace::symbol_index;
using symbol = symbol_index::symbol;

// A larger strength wins between symbols of the same start, and 0 sets a symbol apart as local, to
// be looked at only in the model's second pass.
constexpr int kGlobal = 3, kWeak = 1, kLocal = 0;
constexpr size_t kNone = symbol_index::none;

// The rules of symbol_index.h, one address at a time, symbol by symbol.
size_t model(const std::vector<symbol> &symbols, uint64_t address) {
  // Subtracting the start, instead of adding the size to it, keeps the test right for a symbol
  // that runs past the top of the address space: start 0xfffffffffffffff0, size 0x100 and address
  // 0xfffffffffffffffe give 0xe < 0x100.
  auto holds = [&](const symbol &s) {
    return s.size > 0 && s.value <= address && (address - s.value < s.size);
  };
  // A strict order: later start, then greater strength, then smaller size, then earlier position.
  // The position settles full duplicates, so there is one winner.
  auto better = [&](size_t a, size_t b) {
    const symbol &x = symbols[a], &y = symbols[b];
    if (x.value != y.value)
      return x.value > y.value;
    if (x.strength != y.strength)
      return x.strength > y.strength;
    if (x.size != y.size)
      return x.size < y.size;
    return a < b;
  };
  // Both hold positions in symbols, not ids; a label is a symbol of size 0. reach is the furthest
  // end among the symbols searched so far that start at or below the address, and it carries over
  // from the first pass to the second.
  size_t sized = kNone, label = kNone;
  uint64_t reach = 0;
  auto search = [&](bool locals) {
    for (size_t i = 0; i < symbols.size(); ++i) {
      const symbol &s = symbols[i];
      if ((s.strength == 0) != locals || s.value > address)
        continue;
      // A sum that wraps is capped at UINT64_MAX; otherwise a symbol at the top would seem to end
      // below its own start.
      const uint64_t end = s.value + s.size < s.value ? UINT64_MAX : s.value + s.size;
      reach = std::max(reach, end);
      if (holds(s) && (sized == kNone || better(i, sized)))
        sized = i;
      // The closest label wins. On a tie the first pass asks better(), while the local pass keeps
      // what it has, so a local never displaces a global label at the same address.
      if (s.size == 0 && (label == kNone || s.value > symbols[label].value ||
                          (s.value == symbols[label].value && !locals && better(i, label))))
        label = i;
    }
  };
  search(false);
  // Locals count only if no other symbol holds the address and no other label sits exactly on it.
  // That is why globalOverCloserLocal yields the global at 0x100, though a local starts at 0x140.
  if (sized == kNone && (label == kNone || symbols[label].value != address))
    search(true);
  if (sized != kNone)
    return symbols[sized].id;
  // A label names the addresses after it unless a searched symbol extends beyond it. In
  // labelInsideSizedIsNot the label is at 0x110 but reach is 0x140, so 0x150 has no name.
  if (label != kNone && symbols[label].value >= reach)
    return symbols[label].id;
  return kNone;
}

struct index_case {
  const char *name;
  std::vector<symbol> symbols; // id = position
  uint64_t address;
  size_t expected;
};

// The cases leave the id out; setting it to the position lets expected be read as an index into
// the case's list.
std::vector<symbol> numbered(std::vector<symbol> s) {
  for (size_t i = 0; i < s.size(); ++i)
    s[i].id = i;
  return s;
}

// Printed by name (gtest would print the bytes, padding included).
void PrintTo(const index_case &c, std::ostream *os) { *os << c.name; }

class SymbolIndex : public testing::TestWithParam<index_case> {};

TEST_P(SymbolIndex, NamesTheAddress) {
  const std::vector<symbol> symbols = numbered(GetParam().symbols);
  const symbol_index index(symbols);
  EXPECT_EQ(index.find(GetParam().address), GetParam().expected);
  // The model is held to the same handwritten answers, since the random test below relies on it as
  // its reference.
  EXPECT_EQ(model(symbols, GetParam().address), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolIndex,
    testing::Values(
        index_case{"inside", {{0x100, 0x10, kGlobal}, {0x110, 0x10, kGlobal}}, 0x115, 1},
        index_case{"lastByte", {{0x100, 0x10, kGlobal}}, 0x10f, 0},
        index_case{"pastTheEnd", {{0x100, 0x10, kGlobal}}, 0x110, kNone},
        index_case{"below", {{0x100, 0x10, kGlobal}}, 0xff, kNone},
        index_case{"nestedCloserStart", {{0x100, 0x100, kGlobal}, {0x140, 0x10, kGlobal}}, 0x145, 1},
        index_case{"nestedAfterInner", {{0x100, 0x100, kGlobal}, {0x140, 0x10, kGlobal}}, 0x150, 0},
        index_case{"globalOverCloserLocal", {{0x140, 0x10, kLocal}, {0x100, 0x100, kGlobal}}, 0x145, 1},
        index_case{"localWhereNoGlobal", {{0x140, 0x10, kLocal}, {0x100, 0x10, kGlobal}}, 0x145, 0},
        index_case{"sameStartGlobalOverWeak", {{0x100, 0x10, kWeak}, {0x100, 0x10, kGlobal}}, 0x104, 1},
        index_case{"sameStartFirstInTable", {{0x100, 0x10, kGlobal}, {0x100, 0x10, kGlobal}}, 0x104, 0},
        index_case{"sameStartEndsFirst", {{0x100, 0x208, kGlobal}, {0x100, 0x200, kGlobal}}, 0x104, 1},
        index_case{"sameStartOnlyTheLongerHolds", {{0x100, 0x208, kGlobal}, {0x100, 0x200, kGlobal}}, 0x304, 0},
        index_case{"sameStartStrongerOverShorter", {{0x100, 0x20, kGlobal}, {0x100, 0x10, kWeak}}, 0x104, 0},
        index_case{"labelAfterSized", {{0x100, 0x10, kGlobal}, {0x110, 0, kLocal}}, 0x120, 1},
        index_case{"labelInsideSizedIsNot", {{0x100, 0x40, kLocal}, {0x110, 0, kGlobal}}, 0x150, kNone},
        index_case{"labelCoveredBySized", {{0x110, 0, kGlobal}, {0x100, 0x40, kLocal}}, 0x120, 1},
        index_case{"closestLabel", {{0x100, 0, kGlobal}, {0x180, 0, kLocal}}, 0x190, 1},
        index_case{"globalLabelAtAddress", {{0x180, 0, kGlobal}, {0x180, 0x10, kLocal}}, 0x180, 0},
        index_case{"sizeRunsPastTheTop", {{0xfffffffffffffff0ull, 0x100, kGlobal}}, 0xfffffffffffffffeull, 0}),
    [](const testing::TestParamInfo<index_case> &info) { return std::string(info.param.name); });

// Random sets of symbols, small enough to overlap in every way: the index
// and the model agree on every address.
TEST(SymbolIndexRandom, AgreesWithTheModel) {
  // A fixed seed, with plain remainders instead of library distributions, repeats the same sets on
  // every run.
  std::mt19937_64 random(16);
  for (int round = 0; round < 300; ++round) {
    std::vector<symbol> symbols;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      symbol s;
      s.value = random() % 64;
      // Sizes stay below 24 and starts below 64, so no symbol ends beyond 86 and the addresses up
      // to 95 also cover the space after the last one.
      s.size = random() % 3 == 0 ? 0 : random() % 24;
      const int strengths[] = {kLocal, kWeak, 2, kGlobal};
      s.strength = strengths[random() % 4];
      symbols.push_back(s);
    }
    symbols = numbered(symbols);
    const symbol_index index(symbols);
    for (uint64_t a = 0; a < 96; ++a)
      ASSERT_EQ(index.find(a), model(symbols, a)) << "round " << round << ", address " << a;
  }
}

} // namespace
