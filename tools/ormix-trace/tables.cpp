// tables.cpp - finds, decodes and checks the exception tables of one file.
//
// The bytes are read where the image copy holds them, with lsda.h's header,
// record and entry readers; those abort on what they cannot read (that is
// the runtime's contract), so every step first makes sure that the next
// read is one they take and that it stays inside the table's section.
#include "tables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "lsda.h"

namespace ormix_trace {

using namespace ormix;

namespace {

constexpr const char kPersonality[] = "__ormix_personality";

std::string byteHex(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", v);
  return buf;
}

std::string plus(const std::string &base, uint64_t offset) {
  return offset == 0 ? base : base + "+" + hex(offset);
}

bool lebFits(const uint8_t *p, const uint8_t *end) {
  while (p < end)
    if (!(*p++ & 0x80))
      return true;
  return false;
}

// A value in `encoding` (supported) at p ends at or before `end`.
bool encodedFits(const uint8_t *p, const uint8_t *end, uint8_t encoding) {
  if (encoding == DW_EH_PE_omit)
    return true;
  const uint8_t format = encoding & DW_EH_PE_formatMask;
  if (format == DW_EH_PE_uleb128 || format == DW_EH_PE_sleb128)
    return lebFits(p, end);
  return p <= end && getEncodingSize(encoding) <= static_cast<size_t>(end - p);
}

// An indirect value's slot lies in the image, where the reader will load it.
bool slotInImage(const elf_module &m, const uint8_t *p, uint8_t encoding) {
  if (encoding == DW_EH_PE_omit || !(encoding & DW_EH_PE_indirect))
    return true;
  const uint8_t *q = p;
  const uintptr_t slot = readEncodedPointer(&q, encoding & ~DW_EH_PE_indirect);
  return slot == 0 || m.inImage(reinterpret_cast<const void *>(slot), sizeof(uintptr_t));
}

struct fragment_state {
  table_fragment info;
  const uint8_t *lsda = nullptr;
  const uint8_t *sectionEnd = nullptr;
  lsda_header h{};
  std::vector<std::string> problems;
};

// Reads the header at `lsda` if the readers can, as readLsdaHeader would.
bool readHeader(elf_module &m, fragment_state &f) {
  table_fragment &t = f.info;
  const uint8_t *p = f.lsda, *end = f.sectionEnd;
  auto past = [&] {
    f.problems.push_back("the table runs past the end of its section");
    return false;
  };
  if (p >= end)
    return past();
  t.lpStartEncoding = *p++;
  if (!isSupportedEncoding(t.lpStartEncoding)) {
    f.problems.push_back("lpStartEncoding " + byteHex(t.lpStartEncoding) + " (" +
                         describeEncoding(t.lpStartEncoding) + ") is not supported");
    return false;
  }
  if (!encodedFits(p, end, t.lpStartEncoding))
    return past();
  if (!slotInImage(m, p, t.lpStartEncoding)) {
    f.problems.push_back("the indirect lpStart points outside the program");
    return false;
  }
  readEncodedPointer(&p, t.lpStartEncoding);

  if (p >= end)
    return past();
  t.ttypeEncoding = *p++;
  if (!isSupportedEncoding(t.ttypeEncoding) || !hasFixedSize(t.ttypeEncoding)) {
    f.problems.push_back("ttypeEncoding " + byteHex(t.ttypeEncoding) + " (" + describeEncoding(t.ttypeEncoding) +
                         ") is not supported" +
                         (isSupportedEncoding(t.ttypeEncoding) ? ": type entries need a fixed size" : ""));
    return false;
  }
  if (t.ttypeEncoding != DW_EH_PE_omit) {
    if (!lebFits(p, end))
      return past();
    readULEB128(&p);
  }

  if (p >= end)
    return past();
  t.callSiteEncoding = *p++;
  const uint8_t relative = t.callSiteEncoding & DW_EH_PE_relativeMask;
  if (!isSupportedEncoding(t.callSiteEncoding) || t.callSiteEncoding == DW_EH_PE_omit) {
    f.problems.push_back("callSiteEncoding " + byteHex(t.callSiteEncoding) + " (" +
                         describeEncoding(t.callSiteEncoding) + ") is not supported");
    return false;
  }
  if (relative != 0 || (t.callSiteEncoding & DW_EH_PE_indirect)) {
    // The reader takes them, but call-site fields are offsets, not addresses.
    f.problems.push_back("callSiteEncoding " + byteHex(t.callSiteEncoding) + " (" +
                         describeEncoding(t.callSiteEncoding) +
                         ") makes call-site fields addresses; they are offsets");
    return false;
  }
  if (!lebFits(p, end))
    return past();

  f.h = readLsdaHeader(f.lsda);
  t.hasLpStart = f.h.hasLpStart;
  t.lpStart = f.h.lpStart == 0 ? 0 : m.vaddrOf(f.h.lpStart);
  t.classInfo = f.h.hasTypeTable ? m.vaddrOf(f.h.classInfo) : 0;
  t.callSiteTableLength = f.h.callSiteTableLength;
  t.actionTable = m.vaddrOf(reinterpret_cast<uintptr_t>(f.h.callSiteTableEnd));
  if (f.h.callSiteTableEnd > end)
    return past();
  t.headerRead = true;
  return true;
}

struct record_read {
  int number;
  call_site_record r;
};

} // namespace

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
  f.lsda = m.imageAt(lsda);
  f.sectionEnd = m.imageAt(sectionEnd);
  if (!readHeader(m, f) || !f.info.hasLpStart)
    return false;
  lpStart = f.info.lpStart;
  return true;
}

table_listing readTables(module_names &names) {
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

  std::vector<fragment_state> fragments;
  for (const frame_description &fde : frames) {
    if (!fde.hasPersonality || fde.personality != kPersonality)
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
      f.problems.push_back("the table lies outside the program's sections");
    } else {
      f.lsda = m.imageAt(fde.lsda);
      f.sectionEnd = m.imageAt(sectionEnd);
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
    auto tableName = [&](uint64_t vaddr) { return names.inTable(lsda, vaddr); };
    for (const fragment_state *f : group)
      table.problems.insert(table.problems.end(), f->problems.begin(), f->problems.end());

    std::vector<uintptr_t> actionValues;
    auto insideFunction = [&](uint64_t a) {
      for (const fragment_state *f : group)
        if (a >= f->info.fde.start && a < f->info.fde.end)
          return true;
      return false;
    };
    for (size_t k = 0; k < group.size(); ++k) {
      fragment_state &f = *group[k];
      table_fragment t = f.info;
      if (t.headerRead) {
        std::string lp = "lpStartEncoding=" + byteHex(t.lpStartEncoding) + " (" + describeEncoding(t.lpStartEncoding) + ")";
        if (t.hasLpStart) {
          const std::string base = names.address(t.lpStart);
          lp += " lpStart=" + (base.empty() ? hex(t.lpStart) : base);
        }
        t.header.push_back(lp);
        std::string tt = "ttypeEncoding=" + byteHex(t.ttypeEncoding) + " (" + describeEncoding(t.ttypeEncoding) + ")";
        if (f.h.hasTypeTable)
          tt += " classInfo=" + tableName(t.classInfo);
        t.header.push_back(tt);
        t.header.push_back("callSiteEncoding=" + byteHex(t.callSiteEncoding) + " (" +
                           describeEncoding(t.callSiteEncoding) + ") callSiteTableLength=" +
                           std::to_string(t.callSiteTableLength));
        // A fragment's records end where the next fragment's header starts.
        const uint8_t *recordsEnd = f.h.callSiteTableEnd;
        if (k + 1 < group.size() && group[k + 1]->lsda >= f.h.callSiteTableStart &&
            group[k + 1]->lsda < recordsEnd)
          recordsEnd = group[k + 1]->lsda;
        const uint8_t *cursor = f.h.callSiteTableStart;
        const uint64_t size = t.fde.end - t.fde.start;
        std::vector<record_read> records;
        int number = 0;
        const bool beforeNextFragment = recordsEnd != f.h.callSiteTableEnd;
        while (cursor < recordsEnd) {
          // The next fragment's header is aligned: zeros before it pad.
          if (beforeNextFragment && std::all_of(cursor, recordsEnd, [](uint8_t b) { return b == 0; }) &&
              recordsEnd - cursor < 8)
            break;
          ++number;
          const std::string which = "call site " + std::to_string(number) +
                                    (group.size() > 1 ? " of " + t.name : std::string());
          const uint8_t *q = cursor;
          bool fits = true;
          for (int field = 0; field < 3 && fits; ++field) {
            fits = encodedFits(q, recordsEnd, t.callSiteEncoding);
            if (fits)
              readEncodedPointer(&q, t.callSiteEncoding);
          }
          if (!fits || !lebFits(q, recordsEnd)) {
            table.problems.push_back(which + " runs past the end of the call-site table");
            break;
          }
          const call_site_record r = readCallSite(&cursor, t.callSiteEncoding);
          std::string line = "call site " + std::to_string(number) + ": [" + plus(t.name, r.start) + ", " +
                             plus(t.name, r.start + r.length) + ")";
          const std::string range = "[" + plus(t.name, r.start) + ", " + plus(t.name, r.start + r.length) + ")";
          if (r.landingPad == 0) {
            line += " no landing pad";
          } else {
            const uint64_t pad = (t.hasLpStart ? t.lpStart : t.fde.start) + r.landingPad;
            std::string padName = names.address(pad);
            if (padName.empty())
              padName = hex(pad);
            line += " landingPad=" + padName;
            if (!insideFunction(pad))
              table.problems.push_back(which + ": landing pad " + padName + " lies outside the function");
          }
          line += " actionValue=" + std::to_string(r.actionValue);
          t.records.push_back(line);
          if (r.start > size || r.length > size - r.start)
            table.problems.push_back(which + " " + range + " runs past the end of " + t.name + " [" + t.name +
                                     ", " + plus(t.name, size) + ")");
          if (!records.empty()) {
            const call_site_record &prev = records.back().r;
            if (r.start < prev.start)
              table.problems.push_back(which + " " + range + " starts before call site " +
                                       std::to_string(records.back().number) + ": records are not sorted");
            else if (r.start < prev.start + prev.length)
              table.problems.push_back(which + " " + range + " overlaps call site " +
                                       std::to_string(records.back().number));
          }
          records.push_back({number, r});
          if (r.actionValue != 0 && std::find(actionValues.begin(), actionValues.end(), r.actionValue) ==
                                        actionValues.end())
            actionValues.push_back(r.actionValue);
        }
      }
      table.fragments.push_back(t);
    }

    if (!first.info.headerRead) {
      out.tables.push_back(std::move(table));
      continue;
    }
    const lsda_header &h = first.h;
    const uint8_t *end = first.sectionEnd;
    std::sort(actionValues.begin(), actionValues.end());

    // The chains, then the type entries they name.
    struct clause {
      intptr_t typeInfoOffset;
    };
    std::vector<std::pair<std::string, std::vector<clause>>> chains;
    intptr_t maxType = 0;
    for (uintptr_t av : actionValues) {
      const std::string which = "action " + std::to_string(av);
      const uint8_t *entry = firstAction(h, av);
      std::string head = which + " at ";
      std::vector<clause> clauses;
      std::set<const uint8_t *> visited;
      bool placed = false;
      while (entry != nullptr) {
        const uint8_t *q = entry;
        if (entry < h.callSiteTableEnd || entry >= end || !lebFits(entry, end) ||
            (readSLEB128(&q), !lebFits(q, end))) {
          table.problems.push_back(which + ": an action record lies outside the table");
          break;
        }
        if (!placed) {
          head += tableName(m.vaddrOf(reinterpret_cast<uintptr_t>(entry)));
          placed = true;
        }
        visited.insert(entry);
        const action_record a = readActionRecord(entry);
        clauses.push_back({a.typeInfoOffset});
        if (a.typeInfoOffset < 0)
          table.problems.push_back(which + ": filter clause (typeInfoOffset=" + std::to_string(a.typeInfoOffset) +
                                   "): exception specifications are not supported");
        maxType = std::max(maxType, a.typeInfoOffset);
        entry = nextAction(a);
        if (entry != nullptr && visited.count(entry)) {
          table.problems.push_back(which + ": the action chain does not end");
          break;
        }
      }
      if (!placed)
        head += tableName(m.vaddrOf(reinterpret_cast<uintptr_t>(firstAction(h, av))));
      chains.emplace_back(head, clauses);
    }

    std::map<intptr_t, std::string> types;
    std::vector<std::string> typeLines;
    if (h.hasTypeTable) {
      const unsigned size = getEncodingSize(h.ttypeEncoding);
      for (intptr_t i = 1; i <= maxType; ++i) {
        const uint8_t *at = reinterpret_cast<const uint8_t *>(h.classInfo - size * static_cast<uintptr_t>(i));
        const std::string where = tableName(m.vaddrOf(reinterpret_cast<uintptr_t>(at)));
        const std::string which = "type " + std::to_string(i);
        if (at < h.callSiteTableEnd || at > end || size > static_cast<size_t>(end - at)) {
          table.problems.push_back(which + " at " + where + " lies outside the table");
          types[i] = "(outside the table)";
          continue;
        }
        if (!slotInImage(m, at, h.ttypeEncoding)) {
          table.problems.push_back(which + " at " + where + " points, indirectly, outside the program");
          types[i] = "(outside the program)";
          continue;
        }
        const type_entry e = readTypeEntry(h, i);
        std::string text;
        if (e.typeInfoPtr == 0) {
          text = "null (catch-all)";
        } else {
          bool isName = false;
          text = names.typeValue(e.typeInfoPtr, &isName);
          if (!isName && !m.externalSymbol(e.typeInfoPtr))
            table.problems.push_back(which + " at " + where + " is not a name string: it points to " + text);
        }
        types[i] = text;
        typeLines.push_back(which + " at " + where + ": " + text);
      }
    }

    for (auto &chain : chains) {
      std::string line = chain.first + ":";
      const char *sep = " ";
      for (const clause &c : chain.second) {
        line += sep;
        sep = " -> ";
        if (c.typeInfoOffset == 0)
          line += "cleanup";
        else if (c.typeInfoOffset < 0)
          line += "filter " + std::to_string(c.typeInfoOffset);
        else if (!h.hasTypeTable)
          line += "catch type " + std::to_string(c.typeInfoOffset) + " (no type table: catch-all)";
        else
          line += "catch type " + std::to_string(c.typeInfoOffset) + " " + types[c.typeInfoOffset];
      }
      table.body.push_back(line);
    }
    table.body.insert(table.body.end(), typeLines.begin(), typeLines.end());
    out.tables.push_back(std::move(table));
  }
  return out;
}

void printTable(const exception_table &table, bool problems, std::string &out) {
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
    const char *indent = table.fragments.size() > 1 ? "    " : "  ";
    if (table.fragments.size() > 1)
      out += "  fragment " + span(f) + "\n";
    for (const std::string &line : f.header)
      out += indent + line + "\n";
    for (const std::string &r : f.records)
      out += indent + r + "\n";
  }
  for (const std::string &line : table.body)
    out += "  " + line + "\n";
  if (problems)
    for (const std::string &p : table.problems)
      out += "  unusable: " + p + "\n";
}

} // namespace ormix_trace
