// symbol_index.cpp - the spans and labels of a module's symbols (the rules
// are in symbol_index.h).
#include "symbol_index.h"

#include <algorithm>
#include <set>

namespace ormix_trace {

namespace {

uint64_t endOf(const symbol_index::symbol &s) {
  // A sum that wraps past 2^64 comes out below the start, which is how the overflow shows. A size
  // of 0 gives the start itself.
  const uint64_t end = s.value + s.size;
  return end < s.value ? UINT64_MAX : end; // a size that runs past the top
}

} // namespace

// The closing comparison of indexes makes this a strict total order. The sweep's set depends on
// that: two symbols alike in value, strength and size would otherwise count as one element, and
// ending one would drop both.
bool symbol_index::better(size_t a, size_t b) const {
  const symbol &x = symbols_[a], &y = symbols_[b];
  if (x.value != y.value)
    return x.value > y.value;
  if (x.strength != y.strength)
    return x.strength > y.strength;
  if (x.size != y.size)
    return x.size < y.size; // the one that ends closer
  return a < b;
}

// The tables hold indexes into the member copy `symbols_`, so that vector must not be reordered
// once they are built.
symbol_index::symbol_index(const std::vector<symbol> &symbols) : symbols_(symbols) {
  std::vector<size_t> global, local;
  for (size_t i = 0; i < symbols_.size(); ++i)
    (symbols_[i].strength > 0 ? global : local).push_back(i);
  build(global_, global);
  build(local_, local);
}

// Appends to `g`, so it expects an empty group.
void symbol_index::build(group &g, const std::vector<size_t> &members) {
  std::vector<size_t> byStart, byEnd;
  for (size_t i : members) {
    if (symbols_[i].size > 0) {
      byStart.push_back(i);
      byEnd.push_back(i);
    } else {
      g.labels.push_back(i);
    }
  }
  std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return symbols_[a].value < symbols_[b].value; });
  std::sort(byEnd.begin(), byEnd.end(), [&](size_t a, size_t b) { return endOf(symbols_[a]) < endOf(symbols_[b]); });

  // A sweep over the places where a symbol starts or ends: between two of
  // them the same symbols hold every address, and the best of them names it.
  std::vector<uint64_t> bounds;
  for (size_t i : byStart) {
    bounds.push_back(symbols_[i].value);
    bounds.push_back(endOf(symbols_[i]));
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  auto order = [this](size_t a, size_t b) { return better(a, b); };
  std::set<size_t, decltype(order)> holding(order);
  size_t started = 0, ended = 0;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const uint64_t at = bounds[k];
    // Ends go before starts because ranges are half-open: a symbol that ends at `at` no longer
    // holds it.
    while (ended < byEnd.size() && endOf(symbols_[byEnd[ended]]) <= at)
      holding.erase(byEnd[ended++]);
    while (started < byStart.size() && symbols_[byStart[started]].value <= at) {
      // False only for a start of UINT64_MAX, whose capped end equals it. Its turn in `byEnd` has
      // already passed, so once inserted it would never leave the set.
      if (endOf(symbols_[byStart[started]]) > at)
        holding.insert(byStart[started]);
      ++started;
    }
    if (holding.empty())
      continue;
    const size_t best = *holding.begin();
    // Joins neighbours with the same winner. With A [0x10, 0x40) and B [0x20, 0x30), the spans are
    // A to 0x20, B to 0x30, A to 0x40; had B started at 0x10 and been weaker, A would get one
    // span.
    if (!g.spans.empty() && g.spans.back().to == at && g.spans.back().best == best)
      g.spans.back().to = bounds[k + 1];
    else
      g.spans.push_back({at, bounds[k + 1], best});
  }

  // The labels: the best one at each value.
  std::sort(g.labels.begin(), g.labels.end(), [this](size_t a, size_t b) {
    return symbols_[a].value != symbols_[b].value ? symbols_[a].value < symbols_[b].value : better(a, b);
  });
  // `unique` keeps the first of each run, which the sort made the best.
  g.labels.erase(std::unique(g.labels.begin(), g.labels.end(),
                             [this](size_t a, size_t b) { return symbols_[a].value == symbols_[b].value; }),
                 g.labels.end());

  std::vector<size_t> all = members;
  std::sort(all.begin(), all.end(), [this](size_t a, size_t b) { return symbols_[a].value < symbols_[b].value; });
  uint64_t highest = 0;
  for (size_t i : all) {
    highest = std::max(highest, endOf(symbols_[i]));
    // Equal values stay as repeated entries; `reach` searches past the last of them, so its
    // maximum covers them all.
    g.starts.push_back(symbols_[i].value);
    g.reach.push_back(highest);
  }
}

size_t symbol_index::sized(const group &g, uint64_t address) const {
  auto it = std::upper_bound(g.spans.begin(), g.spans.end(), address,
                             [](uint64_t a, const span &s) { return a < s.from; });
  // The spans are sorted and disjoint, so only the last one starting at or below the address can
  // hold it; the address may still fall in a gap after it.
  if (it == g.spans.begin() || address >= std::prev(it)->to)
    return none;
  return std::prev(it)->best;
}

size_t symbol_index::label(const group &g, uint64_t address) const {
  auto it = std::upper_bound(g.labels.begin(), g.labels.end(), address,
                             [this](uint64_t a, size_t i) { return a < symbols_[i].value; });
  return it == g.labels.begin() ? none : *std::prev(it);
}

uint64_t symbol_index::reach(const group &g, uint64_t address) const {
  const size_t n = static_cast<size_t>(std::upper_bound(g.starts.begin(), g.starts.end(), address) - g.starts.begin());
  return n == 0 ? 0 : g.reach[n - 1];
}

size_t symbol_index::find(uint64_t address) const {
  size_t s = sized(global_, address);
  if (s != none)
    return symbols_[s].id;
  size_t l = label(global_, address);
  uint64_t minimum = reach(global_, address);
  if (l == none || symbols_[l].value != address) {
    s = sized(local_, address);
    if (s != none)
      return symbols_[s].id;
    const size_t local = label(local_, address);
    // On equal values the non-local label stays.
    if (local != none && (l == none || symbols_[local].value > symbols_[l].value))
      l = local;
    minimum = std::max(minimum, reach(local_, address));
  }
  // With a sized symbol [0x10, 0x30) and a label at 0x20, address 0x38 gets no name, since 0x20 is
  // below the reach 0x30; a label at 0x30 would name it.
  if (l != none && symbols_[l].value >= minimum)
    return symbols_[l].id;
  return none;
}

} // namespace ormix_trace
