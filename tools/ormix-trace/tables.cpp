// tables.cpp - finds, decodes and checks the exception tables of one file.
//
// The bytes are read where the image copy holds them, with lsda.h's header,
// record and entry readers, bounded by the table's section (records by their
// call-site table, action records by the part of the section after it, type
// entries by that part below classInfo) and, for indirect values, by the
// program's image.  Each failure the readers report becomes the problem line
// of the part it was reading, and the reading of that part stops there; an
// overlong number in a call-site record is reported and read on with its low
// 64 bits, as the personality reads it.
#include "tables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "lsda.h"

namespace ormix_trace {

using namespace ormix;

namespace {

std::string byteHex(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", v);
  return buf;
}

std::string plus(const std::string &base, uint64_t offset) {
  return offset == 0 ? base : base + "+" + hex(offset);
}

// "ttypeEncoding 0x01 (uleb128)"
std::string encodingField(const char *field, uint8_t encoding) {
  return std::string(field) + " " + byteHex(encoding) + " (" + describeEncoding(encoding) + ")";
}

// A byte of the table at `lsda` (or the end of its section), or else
// whatever address the table's numbers made.
std::string tableByte(module_names &names, uint64_t lsda, uint64_t vaddr) {
  uint64_t sectionEnd = 0;
  if (vaddr >= lsda && !names.module().sectionAt(lsda, nullptr, &sectionEnd).empty() && vaddr <= sectionEnd)
    return names.inTable(lsda, vaddr);
  const std::string name = names.address(vaddr);
  return name.empty() ? hex(vaddr) : name;
}

// Where an indirect value's slot may lie: the program's loaded image.
address_range imageRange(const elf_module &m) {
  return {reinterpret_cast<uintptr_t>(m.imageAt(m.low())), reinterpret_cast<uintptr_t>(m.imageAt(m.high()))};
}

struct fragment_state {
  table_fragment info;
  uintptr_t lsda = 0;       // image addresses
  uintptr_t sectionEnd = 0;
  lsda_header h{};
  std::vector<table_problem> problems;
};

// Reads the header at f.lsda with the readers, as the personality does; a
// header that does not read, or declares encodings the rest of the table
// cannot be read in, leaves headerRead false with the problem.
bool readHeader(elf_module &m, fragment_state &f) {
  table_fragment &t = f.info;
  auto problem = [&](table_problem::kind_t kind, const std::string &text) {
    f.problems.push_back({kind, text});
    return false;
  };
  byte_cursor c = cursorAt(f.lsda, f.sectionEnd, imageRange(m));
  f.h = readLsdaHeader(c);
  t.lpStartEncoding = f.h.lpStartEncoding;
  switch (c.failure) {
  case read_failure::none:
    break;
  case read_failure::unsupportedEncoding: // the lpStart is the header's one encoded value
    return problem(table_problem::unsupportedEncoding,
                   encodingField("lpStartEncoding", t.lpStartEncoding) + " is not supported");
  case read_failure::slotOutOfBounds:
    return problem(table_problem::slotOutside, "the indirect lpStart points outside the program");
  case read_failure::overlongLeb:
    return problem(table_problem::overlongNumber, "the header holds a number too large for 64 bits");
  case read_failure::pastEnd:
  case read_failure::outOfBounds:
    return problem(table_problem::pastSection, "the table runs past the end of its section");
  }
  t.ttypeEncoding = f.h.ttypeEncoding;
  t.callSiteEncoding = f.h.callSiteEncoding;

  // Type entries are found by index: their encoding needs a fixed size
  // before any entry can be placed.
  getEncodingSize(c, t.ttypeEncoding);
  if (c.failure == read_failure::unsupportedEncoding)
    return problem(table_problem::unsupportedEncoding,
                   encodingField("ttypeEncoding", t.ttypeEncoding) + " is not supported" +
                       (isSupportedEncoding(t.ttypeEncoding) ? ": type entries need a fixed size" : ""));
  // The readers take these, but they do not make call-site records: the
  // fields are offsets, not addresses, and omitted ones would all read 0.
  if (t.callSiteEncoding == DW_EH_PE_omit)
    return problem(table_problem::unsupportedEncoding,
                   encodingField("callSiteEncoding", t.callSiteEncoding) + " is not supported");
  if (isSupportedEncoding(t.callSiteEncoding) &&
      ((t.callSiteEncoding & DW_EH_PE_relativeMask) != 0 || (t.callSiteEncoding & DW_EH_PE_indirect)))
    return problem(table_problem::unsupportedEncoding,
                   encodingField("callSiteEncoding", t.callSiteEncoding) +
                       " makes call-site fields addresses; they are offsets");

  t.hasLpStart = f.h.hasLpStart;
  t.lpStart = f.h.lpStart == 0 ? 0 : m.vaddrOf(f.h.lpStart);
  t.hasTypeTable = f.h.hasTypeTable;
  t.classInfo = f.h.hasTypeTable ? m.vaddrOf(f.h.classInfo) : 0;
  t.callSiteTableLength = f.h.callSiteTableLength;
  t.callSiteTable = m.vaddrOf(f.h.callSiteTableStart);
  t.actionTable = m.vaddrOf(f.h.callSiteTableEnd);
  t.headerRead = true;
  return true;
}

// A header of the same split table at `at` (or after the zeros that align
// it to 4 bytes): the same lpStart, type table and action table as `h`.
// LLVM writes one for every fragment of a split function, also for a
// fragment whose code is empty and whose FDE the linker drops; the records
// before it are the previous fragment's.
bool sameTableHeaderAt(elf_module &m, uintptr_t at, uintptr_t end, const lsda_header &h) {
  const uint64_t vaddr = m.vaddrOf(at);
  const uintptr_t aligned = at + ((4 - vaddr % 4) % 4);
  if (!h.hasLpStart || aligned >= end || !std::all_of(bytesAt(at), bytesAt(aligned), [](uint8_t b) { return b == 0; }))
    return false;
  byte_cursor c = cursorAt(aligned, end, imageRange(m));
  const lsda_header o = readLsdaHeader(c);
  return c.failure == read_failure::none && o.hasLpStart && o.lpStart == h.lpStart &&
         o.lpStartEncoding == h.lpStartEncoding && o.ttypeEncoding == h.ttypeEncoding &&
         o.classInfo == h.classInfo && o.callSiteEncoding == h.callSiteEncoding &&
         o.callSiteTableEnd == h.callSiteTableEnd;
}

// The offsets of a fragment that earlier records cover, as disjoint
// half-open ranges: the personality takes the first record that covers a
// pc, so a record decides only the offsets it covers first.
class covered_offsets {
public:
  // Adds [start, end) and says whether any of it was not covered yet.
  bool add(uint64_t start, uint64_t end) {
    if (start >= end)
      return false;
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.begin() && std::prev(it)->second >= end && std::prev(it)->first <= start)
      return false;
    if (it != ranges_.begin() && std::prev(it)->second >= start)
      --it;
    uint64_t low = start, high = end;
    while (it != ranges_.end() && it->first <= high) {
      low = std::min(low, it->first);
      high = std::max(high, it->second);
      it = ranges_.erase(it);
    }
    ranges_[low] = high;
    return true;
  }

private:
  std::map<uint64_t, uint64_t> ranges_;
};

// "[F+0x80, F+0x90) lies past the end of F [F, F+0x23)", "[F-0x1, F+0x1)
// starts 0x1 bytes before F": where a record's range leaves its fragment.
std::string rangeBeyond(const table_fragment &t, const call_site &s, uint64_t size) {
  const std::string span = t.name + " [" + t.name + ", " + plus(t.name, size) + ")";
  // A start with its top bit set reads as negative: so many bytes before
  // the fragment, 0 - start in unsigned arithmetic (2^63 itself included).
  if (static_cast<int64_t>(s.start) < 0)
    return "starts " + hex(uint64_t{0} - s.start) + " bytes before " + t.name;
  if (s.start >= size)
    return "lies past the end of " + span;
  return "runs past the end of " + span;
}

// Reads the call-site records of fragment k of `group`, up to the end of its
// call-site table or the next fragment's header, whichever comes first.
// A record matters where it decides: the offsets of its fragment it covers
// first.  Its landing pad and action are checked only there; what covers no
// offset of its own is a note, not a problem.
// The code ranges of the module's frame descriptions, sorted by start.
using code_ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// The range of `ranges` that holds `a`, or none.
const std::pair<uint64_t, uint64_t> *rangeHolding(const code_ranges &ranges, uint64_t a) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(a, UINT64_MAX));
  while (it != ranges.begin()) {
    --it;
    if (a < it->second)
      return &*it;
    if (it->second <= it->first) // an empty range may hide one before it
      continue;
    break;
  }
  return nullptr;
}

void readCallSites(module_names &names, std::vector<fragment_state *> &group, size_t k, const code_ranges &code,
                   exception_table &table) {
  elf_module &m = names.module();
  fragment_state &f = *group[k];
  table_fragment &t = f.info;
  uintptr_t recordsEnd = f.h.callSiteTableEnd;
  if (k + 1 < group.size() && group[k + 1]->lsda >= f.h.callSiteTableStart && group[k + 1]->lsda < recordsEnd)
    recordsEnd = group[k + 1]->lsda;
  const bool beforeNextFragment = recordsEnd != f.h.callSiteTableEnd;
  const uint64_t size = t.fde.end - t.fde.start;
  const int fragment = static_cast<int>(k);
  // A landing pad lies in a fragment of the function, or in the code that
  // lpStart names when that has a frame description of its own (a fragment
  // that the table does not list: hand-split code, or a fragment without
  // call sites of its own).
  const std::pair<uint64_t, uint64_t> *padCode = t.hasLpStart ? rangeHolding(code, t.lpStart) : nullptr;
  auto insideFunction = [&](uint64_t a) {
    for (const fragment_state *g : group)
      if (a >= g->info.fde.start && a < g->info.fde.end)
        return true;
    return padCode != nullptr && a >= padCode->first && a < padCode->second;
  };
  covered_offsets covered;

  byte_cursor c = cursorAt(f.h.callSiteTableStart, recordsEnd, imageRange(m));
  int number = 0;
  while (c.pos < recordsEnd) {
    // The next fragment's header is aligned: zeros before it pad.
    if (beforeNextFragment && recordsEnd - c.pos < 8 &&
        std::all_of(bytesAt(c.pos), bytesAt(recordsEnd), [](uint8_t b) { return b == 0; }))
      break;
    if (sameTableHeaderAt(m, c.pos, f.h.callSiteTableEnd, f.h))
      break;
    ++number;
    const std::string which =
        "call site " + std::to_string(number) + (group.size() > 1 ? " of " + t.name : std::string());
    auto problem = [&](table_problem::kind_t kind, const std::string &text) {
      table.problems.push_back({kind, text, fragment, number});
    };
    call_site s;
    s.number = number;
    s.at = m.vaddrOf(c.pos);
    const uintptr_t recordAt = c.pos;
    call_site_record r = readCallSite(c, t.callSiteEncoding);
    if (c.failure == read_failure::unsupportedEncoding) {
      problem(table_problem::unsupportedEncoding,
              encodingField("callSiteEncoding", t.callSiteEncoding) + " is not supported");
      break;
    }
    bool truncated = false;
    if (stopped(c)) {
      // The personality reads it on, from the bytes after the table: it
      // matters only if it decides a pc.
      c = cursorAt(recordAt, f.sectionEnd, imageRange(m));
      r = readCallSite(c, t.callSiteEncoding);
      if (stopped(c)) {
        problem(table_problem::callSiteTruncated,
                which + " runs past the end of the call-site table and of its section");
        break;
      }
      truncated = true;
    }
    if (c.failure == read_failure::overlongLeb) {
      // The personality reads on with the low 64 bits, and so does the dump.
      problem(table_problem::overlongNumber, which + " holds a number too large for 64 bits");
      c.failure = read_failure::none;
    }
    s.start = r.start;
    s.length = r.length;
    s.landingPad = r.landingPad;
    s.actionValue = r.actionValue;
    s.startName = plus(t.name, r.start);
    s.endName = plus(t.name, r.start + r.length);
    if (static_cast<int64_t>(r.start) < 0)
      s.startName = t.name + "-" + hex(-r.start);
    if (static_cast<int64_t>(r.start + r.length) < 0)
      s.endName = t.name + "-" + hex(-(r.start + r.length));
    const std::string shown = "[" + s.startName + ", " + s.endName + ")";
    // The offsets it covers, as the personality compares them (unsigned).
    const uint64_t low = std::min<uint64_t>(r.start, size);
    const uint64_t high = r.length > size - low ? size : low + r.length;
    s.decides = covered.add(low, high);
    if (r.landingPad != 0) {
      s.padAddress = (t.hasLpStart ? t.lpStart : t.fde.start) + r.landingPad;
      s.padName = names.address(s.padAddress);
      if (s.padName.empty())
        s.padName = hex(s.padAddress);
      if (s.decides && !insideFunction(s.padAddress))
        problem(table_problem::padOutside, which + ": landing pad " + s.padName +
                                               " lies outside the function: the personality would jump there "
                                               "for the pcs it covers");
    }
    std::string note;
    const call_site *prev = t.callSites.empty() ? nullptr : &t.callSites.back();
    if (truncated && s.decides)
      problem(table_problem::callSiteTruncated,
              which + " " + shown + " runs past the end of the call-site table: the personality reads its fields "
                                    "from the bytes after the table, and takes them for the pcs it decides");
    else if (truncated)
      note = "runs past the end of the call-site table, and decides no pc";
    else if (!s.decides)
      note = (low >= high ? rangeBeyond(t, s, size) : "covers only pcs that the records before it cover") +
             ": it decides no pc";
    else if (prev != nullptr && r.start < prev->start)
      note = "starts before call site " + std::to_string(prev->number);
    else if (prev != nullptr && r.start - prev->start < prev->length)
      note = "overlaps call site " + std::to_string(prev->number) + ": call site " + std::to_string(prev->number) +
             " decides [" + s.startName + ", " + plus(t.name, std::min(prev->start + prev->length, r.start + r.length)) +
             ")";
    else if (r.start > size || r.length > size - r.start)
      note = rangeBeyond(t, s, size) + ": it decides only the pcs inside it";
    if (!note.empty())
      table.notes.push_back(which + " " + shown + " " + note);
    t.callSites.push_back(s);
    if (truncated)
      break;
  }
}

// Follows the chain of `actionValue` through the records that lie in
// `actions`, until it ends, loops or leaves them.
action_chain readChain(module_names &names, const lsda_header &h, uint64_t lsda, uint64_t actionValue,
                       const std::string &user, const address_range &actions, std::vector<table_problem> &problems) {
  elf_module &m = names.module();
  const std::string which = "action " + std::to_string(actionValue) + " (" + user + ")";
  auto problem = [&](table_problem::kind_t kind, const std::string &text) {
    problems.push_back({kind, which + ": " + text, -1, 0, actionValue});
  };
  action_chain chain;
  chain.actionValue = actionValue;
  byte_cursor a = firstAction(h, actionValue, actions);
  chain.at = m.vaddrOf(a.pos);
  chain.atName = tableByte(names, lsda, chain.at);
  std::set<uintptr_t> visited;
  for (;;) {
    const uintptr_t at = a.pos;
    const action_record r = readActionRecord(a);
    if (stopped(a)) {
      problem(table_problem::actionOutside, "an action record lies outside the table");
      return chain;
    }
    if (a.failure == read_failure::overlongLeb) {
      problem(table_problem::overlongNumber, "an action record holds a number too large for 64 bits");
      return chain;
    }
    visited.insert(at);
    chain.clauses.push_back({m.vaddrOf(at), r.typeInfoOffset, r.actionOffset});
    if (r.typeInfoOffset < 0)
      problem(table_problem::filterClause, "filter clause (typeInfoOffset=" + std::to_string(r.typeInfoOffset) +
                                               "): exception specifications are not supported");
    if (!nextAction(a, r, actions)) {
      chain.ends = true;
      return chain;
    }
    if (visited.count(a.pos)) {
      problem(table_problem::chainLoops, "the action chain does not end");
      return chain;
    }
  }
}

// Reads entry `index` of the type table, which must lie in `types`.
type_slot readType(module_names &names, const lsda_header &h, uint64_t lsda, int64_t index,
                   const address_range &types, std::vector<table_problem> &problems) {
  elf_module &m = names.module();
  type_slot slot;
  slot.index = index;
  byte_cursor c = typeEntryAt(h, index, types, imageRange(m));
  slot.at = m.vaddrOf(c.pos);
  slot.atName = tableByte(names, lsda, slot.at);
  const std::string which = "type " + std::to_string(index) + " at " + slot.atName;
  auto problem = [&](table_problem::kind_t kind, const std::string &text) {
    problems.push_back({kind, text, -1, 0, 0, index});
  };
  const type_entry e = readTypeEntry(c, h);
  switch (c.failure) {
  case read_failure::none:
  case read_failure::overlongLeb: // fixed-size entries hold no LEB128
    break;
  case read_failure::slotOutOfBounds:
    problem(table_problem::slotOutside, which + " points, indirectly, outside the program");
    slot.text = "(outside the program)";
    return slot;
  case read_failure::unsupportedEncoding:
    problem(table_problem::unsupportedEncoding, encodingField("ttypeEncoding", h.ttypeEncoding) + " is not supported");
    slot.text = "(unsupported encoding)";
    return slot;
  case read_failure::pastEnd:
  case read_failure::outOfBounds:
    problem(table_problem::typeOutside, which + " lies outside the table");
    slot.text = "(outside the table)";
    return slot;
  }
  slot.read = true;
  if (e.typeInfoPtr == 0) {
    slot.catchAll = true;
    slot.text = "null (catch-all)";
    return slot;
  }
  slot.text = names.typeValue(e.typeInfoPtr, &slot.isName);
  if (const std::string *external = m.externalSymbol(e.typeInfoPtr)) {
    slot.external = *external;
  } else if (const std::string *copied = m.copyRelocation(m.vaddrOf(e.typeInfoPtr))) {
    // Static code names another module's name string through a copy of it
    // in its own .bss, which the loader fills: that copy is the type.
    slot.external = *copied;
    slot.text = "&" + *copied;
  } else {
    slot.target = m.vaddrOf(e.typeInfoPtr);
  }
  if (!slot.isName && slot.external.empty())
    problem(table_problem::notAName, which + " is not a name string: it points to " + slot.text);
  return slot;
}

// The chains the fragments' records name, then the type entries the chains
// name: each once, however many records name it.
void readActionsAndTypes(module_names &names, const fragment_state &first, exception_table &table) {
  const lsda_header &h = first.h;
  const uint64_t lsda = first.info.fde.lsda;
  // The chains that records which decide a pc name, each with the first
  // such record: a chain no such record names is never read.
  std::map<uint64_t, std::string> actionValues;
  for (const table_fragment &f : table.fragments)
    for (const call_site &s : f.callSites)
      if (s.actionValue != 0 && s.decides)
        actionValues.emplace(s.actionValue, "call site " + std::to_string(s.number) +
                                                (table.fragments.size() > 1 ? " of " + f.name : std::string()));

  const address_range actions = {h.callSiteTableEnd, first.sectionEnd};
  std::vector<table_problem> typeProblems;
  std::set<int64_t> indexes;
  for (const auto &[av, user] : actionValues) {
    table.chains.push_back(readChain(names, h, lsda, av, user, actions, table.problems));
    for (const action_clause &c : table.chains.back().clauses)
      if (c.typeInfoOffset > 0)
        indexes.insert(c.typeInfoOffset);
  }
  if (!h.hasTypeTable)
    return;
  // Entries lie below classInfo, after the call-site table.
  const address_range types = {h.callSiteTableEnd, std::min(h.classInfo, first.sectionEnd)};
  bool unreadable = false;
  for (int64_t index : indexes) {
    // One encoding for all entries: if one cannot be read in it, none can,
    // and that is one problem.
    if (unreadable) {
      type_slot slot = table.types.back();
      slot.index = index;
      table.types.push_back(slot);
      continue;
    }
    const size_t before = table.problems.size();
    table.types.push_back(readType(names, h, lsda, index, types, table.problems));
    unreadable = table.problems.size() > before && table.problems.back().kind == table_problem::unsupportedEncoding;
  }
}

} // namespace

const type_slot *exception_table::type(int64_t index) const {
  auto it = std::lower_bound(types.begin(), types.end(), index,
                             [](const type_slot &t, int64_t i) { return t.index < i; });
  return it != types.end() && it->index == index ? &*it : nullptr;
}

std::string describeEncoding(uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return "omit";
  std::string s;
  if (encoding & DW_EH_PE_indirect)
    s += "indirect ";
  static const char *const relatives[] = {"", "pcrel ", "textrel ", "datarel ", "funcrel ", "aligned ",
                                          "relative 0x60 ", "relative 0x70 "};
  s += relatives[(encoding & DW_EH_PE_relativeMask) >> 4];
  static const char *const formats[16] = {"absptr", "uleb128", "udata2", "udata4", "udata8", nullptr, nullptr,
                                          nullptr, nullptr, "sleb128", "sdata2", "sdata4", "sdata8"};
  const char *format = formats[encoding & DW_EH_PE_formatMask];
  s += format ? format : "format " + hex(encoding & DW_EH_PE_formatMask);
  return s;
}

bool tableLpStart(elf_module &m, uint64_t lsda, uint64_t &lpStart) {
  uint64_t sectionEnd = 0;
  if (m.image() == nullptr || m.sectionAt(lsda, nullptr, &sectionEnd).empty())
    return false;
  fragment_state f;
  f.lsda = reinterpret_cast<uintptr_t>(m.imageAt(lsda));
  f.sectionEnd = reinterpret_cast<uintptr_t>(m.imageAt(sectionEnd));
  if (!readHeader(m, f) || !f.info.hasLpStart)
    return false;
  lpStart = f.info.lpStart;
  return true;
}

table_listing readTables(module_names &names, const char *personality) {
  table_listing out;
  elf_module &m = names.module();
  if (m.image() == nullptr) {
    out.error = m.imageError();
    return out;
  }
  const std::vector<frame_description> &frames = m.frames();
  if (!m.framesError().empty()) {
    out.error = m.framesError();
    return out;
  }

  code_ranges code;
  for (const frame_description &fde : frames)
    code.push_back({fde.start, fde.end});
  std::sort(code.begin(), code.end());

  std::vector<fragment_state> fragments;
  for (const frame_description &fde : frames) {
    if (!fde.hasPersonality || fde.personality != personality)
      continue;
    if (fde.lsda == 0) {
      out.withoutTable.push_back(names.owner(fde.start));
      continue;
    }
    fragment_state f;
    f.info.fde = fde;
    f.info.name = names.owner(fde.start);
    uint64_t sectionEnd = 0;
    if (m.sectionAt(fde.lsda, nullptr, &sectionEnd).empty() || !m.inImage(m.imageAt(fde.lsda), 1)) {
      f.problems.push_back({table_problem::outsideSections, "the table lies outside the program's sections"});
    } else {
      f.lsda = reinterpret_cast<uintptr_t>(m.imageAt(fde.lsda));
      f.sectionEnd = reinterpret_cast<uintptr_t>(m.imageAt(sectionEnd));
      readHeader(m, f);
    }
    fragments.push_back(std::move(f));
  }

  // Fragments of one split function share the action and type tables that
  // follow the last fragment's records.
  std::map<uint64_t, std::vector<fragment_state *>> groups;
  std::vector<std::vector<fragment_state *>> tables;
  for (fragment_state &f : fragments) {
    if (f.info.headerRead)
      groups[f.info.actionTable].push_back(&f);
    else
      tables.push_back({&f});
  }
  for (auto &g : groups)
    tables.push_back(g.second);
  std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) {
    return a.front()->info.fde.lsda < b.front()->info.fde.lsda;
  });

  for (auto &group : tables) {
    std::sort(group.begin(), group.end(),
              [](const fragment_state *a, const fragment_state *b) { return a->info.fde.lsda < b->info.fde.lsda; });
    exception_table table;
    const fragment_state &first = *group.front();
    const uint64_t lsda = first.info.fde.lsda;
    table.name = names.lsda(lsda);
    for (size_t k = 0; k < group.size(); ++k)
      for (table_problem p : group[k]->problems) {
        p.fragment = static_cast<int>(k);
        table.problems.push_back(p);
      }
    for (size_t k = 0; k < group.size(); ++k) {
      table_fragment &t = group[k]->info;
      if (t.headerRead) {
        t.lpStartName = names.address(t.lpStart);
        if (t.lpStartName.empty())
          t.lpStartName = hex(t.lpStart);
        if (t.hasTypeTable)
          t.classInfoName = tableByte(names, lsda, t.classInfo);
        readCallSites(names, group, k, code, table);
      }
      table.fragments.push_back(t);
    }
    if (first.info.headerRead)
      readActionsAndTypes(names, first, table);
    out.tables.push_back(std::move(table));
  }
  return out;
}

void printTable(const exception_table &table, std::string &out) {
  const table_fragment &first = table.fragments.front();
  auto span = [](const table_fragment &f) {
    return f.name + " [" + f.name + ", " + plus(f.name, f.fde.end - f.fde.start) + ")";
  };
  if (table.fragments.size() == 1)
    out += table.name + ": exception table of " + span(first) + "\n";
  else
    out += table.name + ": exception table of " + first.name + ", in " + std::to_string(table.fragments.size()) +
           " fragments\n";
  for (const table_fragment &f : table.fragments) {
    const std::string indent = table.fragments.size() > 1 ? "    " : "  ";
    if (table.fragments.size() > 1)
      out += "  fragment " + span(f) + "\n";
    if (!f.headerRead)
      continue;
    out += indent + "lpStartEncoding=" + byteHex(f.lpStartEncoding) + " (" + describeEncoding(f.lpStartEncoding) + ")" +
           (f.hasLpStart ? " lpStart=" + f.lpStartName : "") + "\n";
    out += indent + "ttypeEncoding=" + byteHex(f.ttypeEncoding) + " (" + describeEncoding(f.ttypeEncoding) + ")" +
           (f.hasTypeTable ? " classInfo=" + f.classInfoName : "") + "\n";
    out += indent + "callSiteEncoding=" + byteHex(f.callSiteEncoding) + " (" + describeEncoding(f.callSiteEncoding) +
           ") callSiteTableLength=" + std::to_string(f.callSiteTableLength) + "\n";
    for (const call_site &s : f.callSites)
      out += indent + "call site " + std::to_string(s.number) + ": [" + s.startName + ", " + s.endName + ")" +
             (s.landingPad == 0 ? " no landing pad" : " landingPad=" + s.padName) +
             " actionValue=" + std::to_string(s.actionValue) + "\n";
  }
  for (const action_chain &chain : table.chains) {
    out += "  action " + std::to_string(chain.actionValue) + " at " + chain.atName + ":";
    const char *sep = " ";
    for (const action_clause &c : chain.clauses) {
      out += sep;
      sep = " -> ";
      if (c.typeInfoOffset == 0) {
        out += "cleanup";
      } else if (c.typeInfoOffset < 0) {
        out += "filter " + std::to_string(c.typeInfoOffset);
      } else {
        out += "catch type " + std::to_string(c.typeInfoOffset);
        const type_slot *t = table.type(c.typeInfoOffset);
        out += !first.hasTypeTable ? " (no type table: catch-all)" : t ? " " + t->text : " (not read)";
      }
    }
    out += "\n";
  }
  for (const type_slot &t : table.types)
    if (t.read)
      out += "  type " + std::to_string(t.index) + " at " + t.atName + ": " + t.text + "\n";
  for (const table_problem &p : table.problems)
    out += "  unusable: " + p.text + "\n";
  for (const std::string &note : table.notes)
    out += "  note: " + note + "\n";
}

} // namespace ormix_trace
