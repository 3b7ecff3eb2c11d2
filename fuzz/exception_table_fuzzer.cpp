// exception_table_fuzzer.cpp - structure-aware fuzzing of the exception-table
// interpreter.
//
// Every input, whatever its bytes, is read as the plan of one well-formed
// exception table: its lpStart, type-table and call-site encodings (every
// format and relative mode the readers support, direct or indirect), sorted
// call-site records with and without landing pads, action chains of typed,
// catch-all and cleanup-marker records sharing their tails, and a type table
// of name strings.  The table is laid out in an arena this file owns, the
// interpreter looks a pc offset and a type identity up in it, and its answer
// and every line it writes on stderr are compared with what a small model of
// the walk predicts.  The model and the table writer share nothing with the
// runtime's readers: they are written from the table layout alone.
//
// The arena is mapped in the low 2 GiB, so that the absolute 4-byte formats
// can hold its addresses; the table, the indirection slots and the name
// strings sit close together in it, so that the pc-relative 2-byte formats
// reach from any table field to any slot or name.  Everything of the arena
// that an input does not use is poisoned for the address sanitizer, so any
// read outside the table, the slots and the strings is reported.
//
// A value that a chosen encoding cannot hold (an arena address in an
// absolute 2-byte field, say) is written as 0 instead: a zero field reads
// as zero in every encoding.  The model works from the values written.
//
// The same table is then read once more with lsda.h's readers as a tool
// reads it, bounded by the table's size: they must report nothing.  And
// once with the table cut short at a byte the input picks, the bytes past
// the cut poisoned: they must read nothing past it, and report at most a
// read past the end or a record outside its bounds.
#include "exception_table.h"
#include "lsda.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- Encodings ----------------------------------------------------------------

enum : uint8_t {
  kAbsptr = 0x00,
  kUleb128 = 0x01,
  kUdata2 = 0x02,
  kUdata4 = 0x03,
  kUdata8 = 0x04,
  kSleb128 = 0x09,
  kSdata2 = 0x0A,
  kSdata4 = 0x0B,
  kSdata8 = 0x0C,
  kPcrel = 0x10,
  kIndirect = 0x80,
  kOmit = 0xFF,
};

const uint8_t kFormats[] = {kAbsptr, kUleb128, kUdata2, kUdata4, kUdata8,
                            kSleb128, kSdata2,  kSdata4, kSdata8};
// Type-table entries are found by index, so their format has a fixed size.
const uint8_t kFixedFormats[] = {kAbsptr, kUdata2, kUdata4, kUdata8, kSdata2, kSdata4, kSdata8};

uint8_t formatOf(uint8_t encoding) { return encoding & 0x0F; }
bool isPcrel(uint8_t encoding) { return (encoding & 0x70) == kPcrel; }
bool isIndirect(uint8_t encoding) { return (encoding & kIndirect) != 0; }

unsigned fixedSize(uint8_t format) {
  switch (format) {
  case kUdata2:
  case kSdata2:
    return 2;
  case kUdata4:
  case kSdata4:
    return 4;
  case kAbsptr:
  case kUdata8:
  case kSdata8:
    return 8;
  default:
    return 0; // LEB128
  }
}

// Whether a field of `format` holds the 64-bit value `stored` exactly (a
// signed format as its sign extension).
bool fits(uint8_t format, uint64_t stored) {
  const int64_t s = static_cast<int64_t>(stored);
  switch (format) {
  case kUdata2:
    return stored <= 0xFFFF;
  case kSdata2:
    return s >= -0x8000 && s <= 0x7FFF;
  case kUdata4:
    return stored <= 0xFFFFFFFFu;
  case kSdata4:
    return s >= -0x80000000LL && s <= 0x7FFFFFFFLL;
  default:
    return true;
  }
}

// The value a field of `format` reads back for the low bits of `x`.
uint64_t narrow(uint8_t format, uint64_t x) {
  switch (format) {
  case kUdata2:
    return x & 0xFFFF;
  case kSdata2:
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(x & 0xFFFF)));
  case kUdata4:
    return x & 0xFFFFFFFFu;
  case kSdata4:
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x & 0xFFFFFFFFu)));
  default:
    return x;
  }
}

// --- The input, read from the front ---------------------------------------------

// Past the end every byte reads as 0, and 0 always picks the plainest
// choice, so a short input is a small, ordinary table.
class Input {
public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  unsigned below(unsigned n) { return n <= 1 ? 0 : byte() % n; }
  uint64_t bytes(unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i)
      v |= static_cast<uint64_t>(byte()) << (8 * i);
    return v;
  }
  // A number for a field: mostly small, sometimes wide or at a boundary.
  uint64_t number() {
    static const uint64_t kEdges[] = {0x7F, 0x80, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0xFFFF,
                                      0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                      0x100000000, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000,
                                      ~0ull};
    switch (below(8)) {
    case 4:
      return bytes(2);
    case 5:
      return bytes(4);
    case 6:
      return bytes(8);
    case 7:
      return kEdges[below(sizeof kEdges / sizeof kEdges[0])] + below(3) - 1;
    default:
      return byte();
    }
  }
  // Extra bytes for a LEB128 number: mostly none, sometimes past ten bytes.
  unsigned lebPadding() {
    const unsigned c = below(16);
    return c < 12 ? 0 : c < 15 ? c - 11 : 4 + below(8);
  }

private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// --- The arena --------------------------------------------------------------------

constexpr size_t kArenaSize = 1 << 16;
// The largest table a plan can ask for is under 5 KiB and takes fewer than
// 350 slots; every distance from a table field to a slot or a name stays
// below 32 KiB.
constexpr size_t kTableRegion = 0;      // the table, at 0 to 7 bytes in
constexpr size_t kTableCapacity = 16384 - 8;
constexpr size_t kSlotRegion = 16384;   // 8-byte slots of the indirect values
constexpr size_t kSlotCount = 512;
constexpr size_t kNameRegion = 20480;   // the near type names
constexpr size_t kNameStride = 16;

// Type identities: near names live in the arena, reachable in every
// encoding but the absolute 2-byte ones; "TypeA" has a twin of the same text
// at another address (identity, not text, decides); far names are this
// program's own constants, which only 8-byte fields and indirect entries
// hold.
const char *const kNearNames[] = {"TypeA", "TypeB", "TypeC", "TypeD", "TypeE", "TypeF", "TypeA"};
constexpr unsigned kNearCount = sizeof kNearNames / sizeof kNearNames[0];
const char kFarG[] = "FarTypeG";
const char kFarH[] = "FarTypeH";
constexpr unsigned kNameCount = kNearCount + 2;

uint8_t *gArena;

uintptr_t nameAddress(unsigned name) {
  if (name < kNearCount)
    return reinterpret_cast<uintptr_t>(gArena + kNameRegion + name * kNameStride);
  return reinterpret_cast<uintptr_t>(name == kNearCount ? kFarG : kFarH);
}

// --- The plan of one table -----------------------------------------------------------

struct PlannedCallSite {
  uint64_t start, length, landingPad;
  int action; // first action of the chain, -1 for actionValue 0
  unsigned pad[4];
};

struct PlannedAction {
  int64_t filter; // 0 cleanup marker, > 0 type entry
  int next;       // -1 ends the chain
  unsigned padFilter, padNext;
};

struct PlannedType {
  int name;        // -1: a null entry, a catch-all
  bool zeroInline; // a null indirect entry: 0 in the field, or a slot holding 0
};

struct Plan {
  unsigned misalign;
  uint8_t lpStartEncoding;
  uint64_t lpStartRaw;
  bool lpStartZeroInline;
  unsigned lpStartPad;
  uint8_t ttypeEncoding;
  unsigned classInfoOffsetPad;
  uint8_t callSiteEncoding;
  unsigned lengthPad;
  uint64_t lengthHigh; // added above bit 31 of callSiteTableLength
  std::vector<PlannedCallSite> callSites;
  std::vector<PlannedAction> actions;
  std::vector<PlannedType> types;
  unsigned filler;
  uint8_t fillerByte;
  // The lookup.
  unsigned pcKind, pcSite;
  uint64_t pcRaw;
  unsigned typeKind;
  uint64_t typeRaw;
  // Where the table is cut for the bounded readers.
  uint64_t cut;
};

uint8_t anyEncoding(Input &in) {
  const uint8_t format = kFormats[in.below(9)];
  return static_cast<uint8_t>(format | (in.below(2) ? kPcrel : 0) | (in.below(2) ? kIndirect : 0));
}

Plan readPlan(Input &in) {
  Plan p;
  p.misalign = in.below(8);
  p.lpStartEncoding = in.below(3) == 0 ? anyEncoding(in) : kOmit;
  p.lpStartRaw = in.number();
  p.lpStartZeroInline = in.below(2);
  p.lpStartPad = in.lebPadding();

  const unsigned tt = in.below(5);
  p.ttypeEncoding = kOmit;
  if (tt != 4) {
    p.ttypeEncoding = kFixedFormats[in.below(7)];
    p.ttypeEncoding |= in.below(2) ? 0 : kPcrel;
    p.ttypeEncoding |= in.below(2) ? 0 : kIndirect;
    if (tt == 0)
      p.ttypeEncoding = 0x9B; // indirect pcrel sdata4, what LLVM emits for PIC
  }
  p.classInfoOffsetPad = in.lebPadding();

  switch (in.below(4)) {
  case 0:
    p.callSiteEncoding = kUleb128; // what LLVM emits
    break;
  case 1:
    p.callSiteEncoding = kUdata4;
    break;
  default:
    p.callSiteEncoding = anyEncoding(in);
  }
  p.lengthPad = in.lebPadding();
  p.lengthHigh = in.below(16) == 15 ? 1 + in.byte() : 0;

  const bool hasTypes = p.ttypeEncoding != kOmit;
  // Sometimes more than 63 entries, whose filters take two bytes.
  const unsigned nTypes = !hasTypes ? 0 : in.below(8) == 7 ? in.below(100) : in.below(13);
  for (unsigned i = 0; i < nTypes; ++i) {
    PlannedType t;
    const unsigned c = in.below(kNameCount + 2);
    t.name = c < kNameCount ? static_cast<int>(c) : -1;
    t.zeroInline = in.below(2);
    p.types.push_back(t);
  }

  // Action records: a record's next record has a lower rank, so every chain
  // ends; the records are laid out in index order, so chains run forward and
  // backward, and share their tails.
  const unsigned nActions = in.below(8) == 7 ? in.below(65) : in.below(17);
  std::vector<unsigned> rank(nActions);
  for (unsigned i = 0; i < nActions; ++i)
    rank[i] = i;
  for (unsigned i = nActions; i > 1; --i) {
    const unsigned j = in.below(i);
    std::swap(rank[i - 1], rank[j]);
  }
  for (unsigned i = 0; i < nActions; ++i) {
    PlannedAction a;
    const unsigned f = in.below(4);
    if (f == 0)
      a.filter = 0;
    else if (hasTypes)
      a.filter = nTypes ? 1 + in.below(nTypes) : 0;
    else
      a.filter = 1 + static_cast<int64_t>(in.number() >> 2); // no type table: all catch-alls
    a.next = -1;
    const unsigned link = in.below(6);
    if (link == 5) {
      // The record one rank down, so that some chains grow long.
      for (unsigned j = 0; j < nActions; ++j)
        if (rank[j] + 1 == rank[i])
          a.next = static_cast<int>(j);
    } else if (link != 0 && link != 1 && rank[i] > 0) {
      // Any record of a lower rank.
      unsigned pick = in.below(rank[i]);
      for (unsigned j = 0; j < nActions && a.next < 0; ++j)
        if (rank[j] < rank[i] && pick-- == 0)
          a.next = static_cast<int>(j);
    }
    a.padFilter = in.lebPadding();
    a.padNext = in.lebPadding();
    p.actions.push_back(a);
  }

  // Call sites, sorted by start: each after a gap past the previous one,
  // sometimes overlapping it, rarely anywhere.
  const unsigned nSites = in.below(17);
  uint64_t cursor = in.number(), previousStart = cursor;
  for (unsigned i = 0; i < nSites; ++i) {
    PlannedCallSite s;
    const unsigned kind = in.below(16);
    if (kind == 15) {
      s.start = in.number();
    } else if (kind == 14) {
      s.start = previousStart + in.below(4); // inside the previous record, as a rule
    } else {
      cursor += in.below(3) == 0 ? in.number() : in.below(4);
      s.start = cursor;
    }
    previousStart = s.start;
    s.length = in.below(8) == 7 ? in.number() : 1 + in.below(32);
    cursor = s.start + s.length;
    s.landingPad = in.below(4) == 3 ? 0 : in.number() + 1;
    s.action = -1;
    if (nActions && in.below(3) != 0)
      s.action = static_cast<int>(in.below(nActions));
    for (unsigned &pad : s.pad)
      pad = in.lebPadding();
    p.callSites.push_back(s);
  }

  p.filler = in.below(8);
  p.fillerByte = in.byte();

  p.pcKind = in.below(8);
  p.pcSite = in.byte();
  p.pcRaw = in.number();
  p.typeKind = in.below(kNameCount + 3);
  p.typeRaw = in.bytes(8);
  p.cut = in.bytes(2);
  return p;
}

// --- Laying the table out ----------------------------------------------------------------

// Positions of the table that other fields refer to, as byte offsets from
// the table start.
struct Layout {
  int64_t classInfoBase = 0, callSites = 0, actions = 0, classInfo = 0;
  std::vector<int64_t> action, actionNext; // a record's start and its actionOffset field
  std::vector<unsigned> lebWidths;         // of every LEB128 field, in order
  bool operator==(const Layout &o) const {
    return classInfoBase == o.classInfoBase && callSites == o.callSites && actions == o.actions &&
           classInfo == o.classInfo && action == o.action && actionNext == o.actionNext &&
           lebWidths == o.lebWidths;
  }
};

// What the table holds, as written.
struct Written {
  uintptr_t lpStart = 0;
  struct Site {
    uint64_t start, length, landingPad, actionValue;
    int action;
  };
  std::vector<Site> sites;
  std::vector<uintptr_t> types; // entry i + 1
  size_t size = 0;
  size_t slotsUsed = 0;
};

// Writes the table in one pass.  Fields that refer forward or backward take
// their distances from the previous pass; a LEB128 field never gets
// narrower than it was in the previous pass, so the layout settles.
class Writer {
public:
  Writer(uint8_t *table, const Layout &previous) : table_(table), previous_(previous) {}

  uintptr_t here() const { return reinterpret_cast<uintptr_t>(table_ + size_); }
  int64_t offset() const { return static_cast<int64_t>(size_); }

  void u8(uint8_t v) {
    if (size_ >= kTableCapacity)
      overflow();
    table_[size_++] = v;
  }
  void fixed(uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
      u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Padded LEB128: the extra groups carry the sign (or zero) bits, which a
  // reader shifts in above the value or, past bit 63, drops.
  void leb(uint64_t v, bool isSigned, unsigned padding) {
    uint8_t groups[32]; // ten for the value, the rest padding
    size_t n = 0;
    if (isSigned) {
      int64_t s = static_cast<int64_t>(v);
      for (;;) {
        const uint8_t g = s & 0x7F;
        s >>= 7;
        groups[n++] = g;
        if ((s == 0 && !(g & 0x40)) || (s == -1 && (g & 0x40)))
          break;
      }
    } else {
      do {
        groups[n++] = v & 0x7F;
        v >>= 7;
      } while (v);
    }
    const size_t k = layout_.lebWidths.size();
    size_t width = n + padding;
    if (k < previous_.lebWidths.size() && previous_.lebWidths[k] > width)
      width = previous_.lebWidths[k];
    const uint8_t fill = isSigned && (groups[n - 1] & 0x40) ? 0x7F : 0x00;
    while (n < width)
      groups[n++] = fill;
    for (size_t i = 0; i < n; ++i)
      u8(static_cast<uint8_t>(groups[i] | (i + 1 < n ? 0x80 : 0)));
    layout_.lebWidths.push_back(static_cast<unsigned>(width));
  }
  void uleb(uint64_t v, unsigned padding) { leb(v, false, padding); }
  void sleb(int64_t v, unsigned padding) { leb(static_cast<uint64_t>(v), true, padding); }

  // An 8-byte slot holding `v`, for an indirect value.
  uintptr_t slot(uint64_t v) {
    if (slots_ >= kSlotCount)
      overflow();
    uint8_t *s = gArena + kSlotRegion + 8 * slots_++;
    std::memcpy(s, &v, 8);
    return reinterpret_cast<uintptr_t>(s);
  }

  // Writes a field of `encoding` that reads back as `value`; false, with
  // nothing written, when the encoding cannot hold it.  A zero indirect
  // value is either a zero field (`zeroInline`, no load) or a slot
  // holding 0.
  bool encoded(uint8_t encoding, uint64_t value, bool zeroInline, unsigned padding) {
    uint64_t target = value;
    if (isIndirect(encoding) && !(value == 0 && zeroInline))
      target = slot(value);
    uint64_t stored = target;
    if (isPcrel(encoding) && target != 0) {
      stored = target - here();
      if (stored == 0)
        return false; // would read as a zero
    }
    const uint8_t format = formatOf(encoding);
    if (!fits(format, stored))
      return false;
    if (format == kUleb128 || format == kSleb128)
      leb(stored, format == kSleb128, padding);
    else
      fixed(stored, fixedSize(format));
    return true;
  }
  // As encoded(), but a value the encoding cannot hold is written as 0.
  uint64_t encodedOrZero(uint8_t encoding, uint64_t value, bool zeroInline, unsigned padding) {
    if (encoded(encoding, value, zeroInline, padding))
      return value;
    encoded(encoding, 0, true, padding);
    return 0;
  }

  Layout &layout() { return layout_; }
  const Layout &previous() const { return previous_; }
  size_t size() const { return size_; }
  size_t slotsUsed() const { return slots_; }

private:
  [[noreturn]] static void overflow() {
    std::fprintf(stderr, "fuzzer: the arena is too small for this table\n");
    std::abort();
  }

  uint8_t *table_;
  size_t size_ = 0;
  size_t slots_ = 0;
  const Layout &previous_;
  Layout layout_;
};

Written writeTable(Writer &w, const Plan &p) {
  const Layout &prev = w.previous();
  Layout &cur = w.layout();
  Written out;
  const size_t nActions = p.actions.size();
  auto prevAt = [](const std::vector<int64_t> &v, size_t i) -> int64_t {
    return i < v.size() ? v[i] : 0;
  };

  w.u8(p.lpStartEncoding);
  if (p.lpStartEncoding != kOmit) {
    // Direct values keep what the field holds (pcrel: plus its address);
    // an indirect one can be anything, it sits in a slot.
    const uint8_t format = formatOf(p.lpStartEncoding);
    uint64_t value = p.lpStartRaw;
    if (!isIndirect(p.lpStartEncoding)) {
      const uint64_t stored = narrow(format, p.lpStartRaw);
      value = isPcrel(p.lpStartEncoding) && stored != 0 ? stored + w.here() : stored;
    }
    out.lpStart = w.encodedOrZero(p.lpStartEncoding, value, p.lpStartZeroInline, p.lpStartPad);
  }

  w.u8(p.ttypeEncoding);
  if (p.ttypeEncoding != kOmit) {
    w.uleb(static_cast<uint64_t>(prev.classInfo - prev.classInfoBase), p.classInfoOffsetPad);
    cur.classInfoBase = w.offset();
  }
  w.u8(p.callSiteEncoding);
  w.uleb(static_cast<uint64_t>(prev.actions - prev.callSites) + (p.lengthHigh << 32), p.lengthPad);
  cur.callSites = w.offset();

  for (const PlannedCallSite &s : p.callSites) {
    Written::Site r;
    r.start = w.encodedOrZero(p.callSiteEncoding, s.start, true, s.pad[0]);
    r.length = w.encodedOrZero(p.callSiteEncoding, s.length, true, s.pad[1]);
    r.landingPad = w.encodedOrZero(p.callSiteEncoding, s.landingPad, true, s.pad[2]);
    r.action = s.action;
    r.actionValue = s.action < 0 ? 0
                                 : static_cast<uint64_t>(1 + prevAt(prev.action, s.action) -
                                                         prev.actions);
    w.uleb(r.actionValue, s.pad[3]);
    out.sites.push_back(r);
  }

  cur.actions = w.offset();
  cur.action.resize(nActions);
  cur.actionNext.resize(nActions);
  for (size_t i = 0; i < nActions; ++i) {
    const PlannedAction &a = p.actions[i];
    cur.action[i] = w.offset();
    w.sleb(a.filter, a.padFilter);
    cur.actionNext[i] = w.offset();
    w.sleb(a.next < 0 ? 0 : prevAt(prev.action, a.next) - prevAt(prev.actionNext, i), a.padNext);
  }

  for (unsigned i = 0; i < p.filler; ++i)
    w.u8(p.fillerByte);

  if (p.ttypeEncoding != kOmit) {
    // Entry n ends n - 1 entries before classInfo: written from the last.
    out.types.resize(p.types.size());
    for (size_t n = p.types.size(); n > 0; --n) {
      const PlannedType &t = p.types[n - 1];
      uint64_t value = 0;
      if (t.name >= 0) {
        value = nameAddress(static_cast<unsigned>(t.name));
        if (!w.encoded(p.ttypeEncoding, value, t.zeroInline, 0)) {
          // A far name out of reach: its near namesake, else a catch-all.
          value = nameAddress(static_cast<unsigned>(t.name) % kNearCount);
          value = w.encodedOrZero(p.ttypeEncoding, value, t.zeroInline, 0);
        }
      } else {
        w.encodedOrZero(p.ttypeEncoding, 0, t.zeroInline, 0);
      }
      out.types[n - 1] = value;
    }
  }
  cur.classInfo = w.offset();
  out.size = w.size();
  out.slotsUsed = w.slotsUsed();
  return out;
}

// --- The model ------------------------------------------------------------------------

__attribute__((format(printf, 2, 3))) void line(std::string &trace, const char *format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  trace += "__ormix_personality: ";
  trace += buf;
  trace += '\n';
}

void *ptr(uint64_t v) { return reinterpret_cast<void *>(static_cast<uintptr_t>(v)); }

struct Expected {
  ormix::lsda_result result;
  std::string trace;
};

// What the interpreter must answer and write, from the table as written.
Expected model(const Plan &p, const Layout &l, const Written &t, const uint8_t *table,
               uintptr_t pcOffset, uintptr_t typeinfo) {
  Expected e;
  std::string &tr = e.trace;
  const bool hasLpStart = p.lpStartEncoding != kOmit;
  const bool hasTypes = p.ttypeEncoding != kOmit;
  const uintptr_t base = reinterpret_cast<uintptr_t>(table);
  const uintptr_t classInfo = hasTypes ? base + static_cast<uintptr_t>(l.classInfo) : 0;
  const unsigned entrySize = hasTypes ? fixedSize(formatOf(p.ttypeEncoding)) : 0;
  e.result = {ormix::lsda_result::noCallSite, 0, hasLpStart, t.lpStart};

  if (hasTypes)
    line(tr, "classInfo=%p", ptr(classInfo));
  for (const Written::Site &s : t.sites) {
    line(tr, "call site (start=+%p, len=%d, landingPad=+%p, actionValue=%d)", ptr(s.start),
         static_cast<int>(static_cast<uint32_t>(s.length)), ptr(s.landingPad),
         static_cast<int>(static_cast<uint32_t>(s.actionValue)));
    const bool covers = pcOffset >= s.start && pcOffset - s.start < s.length;
    if (s.landingPad == 0) {
      line(tr, "no landing pad, skipping");
      if (hasLpStart && covers) {
        // One fragment's record says: nothing here.
        e.result = {ormix::lsda_result::coveredWithoutPad, 0, hasLpStart, t.lpStart};
        return e;
      }
      continue;
    }
    if (!covers)
      continue;
    line(tr, "=> call site matches pc");
    bool matched = false;
    if (s.action >= 0) {
      line(tr, "actionEntry=%p", ptr(base + static_cast<uintptr_t>(l.action[s.action])));
      for (int i = s.action; i >= 0;) {
        const PlannedAction &a = p.actions[i];
        const int64_t next = a.next < 0 ? 0 : l.action[a.next] - l.actionNext[i];
        line(tr, "typeInfoOffset=%p actionOffset=%p", ptr(static_cast<uint64_t>(a.filter)),
             ptr(static_cast<uint64_t>(next)));
        if (a.filter > 0) {
          uintptr_t entry = 0, after = 0;
          if (hasTypes) {
            entry = t.types[static_cast<size_t>(a.filter) - 1];
            after = classInfo - entrySize * static_cast<uintptr_t>(a.filter - 1);
          }
          line(tr, "encodingSize=%u typeInfoPtrPtr=%p typeInfoPtr=%p", entrySize, ptr(after),
               ptr(entry));
          line(tr, "typeInfo=%s", entry ? reinterpret_cast<const char *>(entry) : "(null)");
          if (entry == 0 || entry == typeinfo) {
            line(tr, "matching action found");
            matched = true;
            break;
          }
        }
        i = a.next;
      }
    }
    e.result = {matched ? ormix::lsda_result::handler : ormix::lsda_result::noHandler,
                s.landingPad, hasLpStart, t.lpStart};
    return e;
  }
  return e;
}

uintptr_t pickPcOffset(const Plan &p, const Written &t) {
  if (t.sites.empty() || p.pcKind >= 6)
    return p.pcKind == 7 ? 0 : p.pcRaw;
  const Written::Site &s = t.sites[p.pcSite % t.sites.size()];
  switch (p.pcKind) {
  case 0:
    return s.start + (s.length ? p.pcRaw % s.length : 0);
  case 1:
    return s.start;
  case 2:
    return s.start + s.length - 1;
  case 3:
    return s.start + s.length; // just past
  case 4:
    return s.start - 1;
  default:
    return s.start + p.pcRaw % 64;
  }
}

uintptr_t pickTypeinfo(const Plan &p) {
  if (p.typeKind < kNameCount)
    return nameAddress(p.typeKind);
  if (p.typeKind == kNameCount)
    return 0;
  return p.typeRaw;
}

// --- Capturing stderr -------------------------------------------------------------------

// The trace goes to file descriptor 2 (one write a line, through stdio or
// not): for the scan, descriptor 2 is a memfd, read back afterwards.  The
// sanitizers report on the real stderr, and a signal that ends the run
// (an abort, the fuzzer's timeout) first puts the real stderr back and
// shows what the scan wrote.
int gTraceFd = -1;
int gRealStderr = -1;
volatile sig_atomic_t gCapturing = 0;
struct sigaction gPrevAbort, gPrevAlarm;

void showCapturedTrace() {
  static const char header[] = "fuzzer: the interpreter's trace so far:\n";
  (void)!write(gRealStderr, header, sizeof header - 1);
  char buf[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(gTraceFd, buf, sizeof buf, at)) > 0) {
    (void)!write(gRealStderr, buf, static_cast<size_t>(n));
    at += n;
  }
}

void forward(const struct sigaction &prev, int sig, siginfo_t *info, void *uc) {
  if (prev.sa_flags & SA_SIGINFO) {
    prev.sa_sigaction(sig, info, uc);
  } else if (prev.sa_handler == SIG_DFL) {
    signal(sig, SIG_DFL);
    raise(sig);
  } else if (prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
  }
}

void onAbort(int sig, siginfo_t *info, void *uc) {
  if (gCapturing) {
    gCapturing = 0;
    dup2(gRealStderr, 2);
    showCapturedTrace();
  }
  forward(gPrevAbort, sig, info, uc);
}

void onAlarm(int sig, siginfo_t *info, void *uc) {
  const bool capturing = gCapturing;
  if (capturing)
    dup2(gRealStderr, 2);
  forward(gPrevAlarm, sig, info, uc); // returns unless the input ran out of time
  if (capturing)
    dup2(gTraceFd, 2);
}

void setUp() {
  void *arena = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (arena == MAP_FAILED) {
    std::perror("fuzzer: mmap");
    std::abort();
  }
  gArena = static_cast<uint8_t *>(arena);
  ASAN_POISON_MEMORY_REGION(gArena + kNameRegion, kArenaSize - kNameRegion);
  for (unsigned i = 0; i < kNearCount; ++i) {
    char *name = reinterpret_cast<char *>(gArena + kNameRegion + i * kNameStride);
    ASAN_UNPOISON_MEMORY_REGION(name, std::strlen(kNearNames[i]) + 1);
    std::strcpy(name, kNearNames[i]);
  }

  gTraceFd = memfd_create("trace", 0);
  gRealStderr = dup(2);
  if (gTraceFd < 0 || gRealStderr < 0) {
    std::perror("fuzzer: memfd_create/dup");
    std::abort();
  }
  __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(gRealStderr)));
  // Installed at the first input, after the fuzzer's own handlers, which
  // these pass the signal on to.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = onAbort;
  sigaction(SIGABRT, &sa, &gPrevAbort);
  sa.sa_sigaction = onAlarm;
  sigaction(SIGALRM, &sa, &gPrevAlarm);
}

std::string scanCapturingStderr(const uint8_t *table, uintptr_t pcOffset, uintptr_t typeinfo,
                                ormix::lsda_result *result) {
  std::fflush(stderr);
  if (ftruncate(gTraceFd, 0) != 0 || lseek(gTraceFd, 0, SEEK_SET) != 0 || dup2(gTraceFd, 2) < 0) {
    std::perror("fuzzer: capture");
    std::abort();
  }
  gCapturing = 1;
  *result = ormix::scanExceptionTable(table, pcOffset, typeinfo);
  std::fflush(stderr);
  gCapturing = 0;
  dup2(gRealStderr, 2);
  std::string trace;
  char buf[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(gTraceFd, buf, sizeof buf, at)) > 0) {
    trace.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return trace;
}

const char *outcomeName(ormix::lsda_result::outcome_t o) {
  switch (o) {
  case ormix::lsda_result::noCallSite:
    return "noCallSite";
  case ormix::lsda_result::coveredWithoutPad:
    return "coveredWithoutPad";
  case ormix::lsda_result::noHandler:
    return "noHandler";
  case ormix::lsda_result::handler:
    return "handler";
  }
  return "?";
}

// --- The readers with bounds ------------------------------------------------------------

// Reads the whole table at `table` as a tool does, with its bytes ending at
// `end` and indirect slots in `slots`: the header, every call-site record,
// the chain of every record and the type entry of every typed clause.  The
// first failure reported, or none.
ormix::read_failure readBounded(const Plan &p, uintptr_t table, uintptr_t end,
                                const ormix::address_range &slots) {
  using namespace ormix;
  byte_cursor c = cursorAt(table, end, slots);
  const lsda_header h = readLsdaHeader(c);
  const address_range actions = {h.callSiteTableEnd, end};
  const address_range types = {h.callSiteTableEnd, h.classInfo < end ? h.classInfo : end};
  while (!stopped(c) && c.pos < h.callSiteTableEnd) {
    const call_site_record r = readCallSite(c, h.callSiteEncoding);
    if (stopped(c) || r.actionValue == 0)
      continue;
    // Planned chains end; a record of a cut table reads the same or not at all.
    byte_cursor a = firstAction(h, r.actionValue, actions);
    for (size_t steps = 0; steps <= p.actions.size(); ++steps) {
      const action_record rec = readActionRecord(a);
      if (a.failure != read_failure::none)
        return a.failure;
      if (rec.typeInfoOffset > 0) {
        byte_cursor entry = typeEntryAt(h, rec.typeInfoOffset, types, slots);
        readTypeEntry(entry, h);
        if (entry.failure != read_failure::none)
          return entry.failure;
      }
      if (!nextAction(a, rec, actions))
        break;
    }
  }
  return c.failure;
}

void printResult(const char *what, const ormix::lsda_result &r) {
  std::fprintf(stderr, "%s: %s landingPad=%#lx hasLpStart=%d lpStart=%#lx\n", what,
               outcomeName(r.outcome), static_cast<unsigned long>(r.landingPad), r.hasLpStart,
               static_cast<unsigned long>(r.lpStart));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    setUp();
    ready = true;
  }

  Input in(data, size);
  const Plan plan = readPlan(in);

  ASAN_UNPOISON_MEMORY_REGION(gArena, kNameRegion);
  uint8_t *table = gArena + kTableRegion + plan.misalign;
  Layout layout;
  Written written;
  bool settled = false;
  for (int pass = 0; pass < 64 && !settled; ++pass) {
    Writer w(table, layout);
    written = writeTable(w, plan);
    settled = pass > 0 && w.layout() == layout;
    layout = w.layout();
  }
  if (!settled) {
    std::fprintf(stderr, "fuzzer: the table layout does not settle\n");
    std::abort();
  }
  // Only the table, its slots and the names may be read.
  ASAN_POISON_MEMORY_REGION(gArena, kNameRegion);
  ASAN_UNPOISON_MEMORY_REGION(table, written.size);
  ASAN_UNPOISON_MEMORY_REGION(gArena + kSlotRegion, 8 * written.slotsUsed);

  const uintptr_t pcOffset = pickPcOffset(plan, written);
  const uintptr_t typeinfo = pickTypeinfo(plan);
  const Expected expected = model(plan, layout, written, table, pcOffset, typeinfo);

  ormix::lsda_result got;
  const std::string trace = scanCapturingStderr(table, pcOffset, typeinfo, &got);

  const bool same = got.outcome == expected.result.outcome &&
                    got.landingPad == expected.result.landingPad &&
                    got.hasLpStart == expected.result.hasLpStart &&
                    got.lpStart == expected.result.lpStart && trace == expected.trace;
  if (!same) {
    std::fprintf(stderr, "fuzzer: the interpreter disagrees with the model\n");
    std::fprintf(stderr, "table at %p, %zu bytes:", static_cast<const void *>(table),
                 written.size);
    for (size_t i = 0; i < written.size; ++i)
      std::fprintf(stderr, "%s%02x", i % 16 ? " " : "\n  ", table[i]);
    std::fprintf(stderr, "\npcOffset=%#lx typeinfo=%#lx\n", static_cast<unsigned long>(pcOffset),
                 static_cast<unsigned long>(typeinfo));
    printResult("expected", expected.result);
    printResult("got", got);
    std::fprintf(stderr, "expected trace:\n%s", expected.trace.c_str());
    std::fprintf(stderr, "got trace:\n%s", trace.c_str());
    std::abort();
  }

  const uintptr_t begin = reinterpret_cast<uintptr_t>(table);
  const uintptr_t slotsBegin = reinterpret_cast<uintptr_t>(gArena + kSlotRegion);
  const ormix::address_range slots = {slotsBegin, slotsBegin + 8 * written.slotsUsed};
  const ormix::read_failure whole = readBounded(plan, begin, begin + written.size, slots);
  if (whole != ormix::read_failure::none) {
    std::fprintf(stderr, "fuzzer: the bounded readers report failure %d on the whole table\n",
                 static_cast<int>(whole));
    std::abort();
  }
  const size_t cut = static_cast<size_t>(plan.cut % (written.size + 1));
  ASAN_POISON_MEMORY_REGION(table + cut, written.size - cut);
  const ormix::read_failure shortened = readBounded(plan, begin, begin + cut, slots);
  if (shortened != ormix::read_failure::none && shortened != ormix::read_failure::pastEnd &&
      shortened != ormix::read_failure::outOfBounds) {
    std::fprintf(stderr, "fuzzer: the bounded readers report failure %d on the table cut at %zu\n",
                 static_cast<int>(shortened), cut);
    std::abort();
  }
  return 0;
}
