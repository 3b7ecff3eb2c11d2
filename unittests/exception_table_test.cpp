// The exception-table interpreter on hand-built tables: the trace it writes
// and what it decides; and the table readers of lsda.h with the bounds a
// tool gives them.
#include "encoded_value.h"
#include "exception_table.h"
#include "lsda.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <csignal>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ormix {
void PrintTo(lsda_result::outcome_t o, std::ostream *os) {
  switch (o) {
  case lsda_result::noCallSite:
    *os << "noCallSite";
    return;
  case lsda_result::coveredWithoutPad:
    *os << "coveredWithoutPad";
    return;
  case lsda_result::noHandler:
    *os << "noHandler";
    return;
  case lsda_result::handler:
    *os << "handler";
    return;
  }
}
} // namespace ormix

namespace {

using namespace ormix; // lsda_result and the DW_EH_PE_ names

// --- A tiny assembler for exception tables ---------------------------------

// Appends little-endian bytes.  Fields that depend on the layout (LEB128
// offsets, whose own size moves what follows) take label offsets from the
// previous pass; assemble() repeats until the layout settles.
class Writer {
public:
  explicit Writer(const std::map<std::string, int64_t> &previous) : previous_(previous) {}

  void u8(uint8_t v) { bytes_.push_back(v); }
  void uleb(uint64_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      u8(v ? b | 0x80 : b);
    } while (v);
  }
  void sleb(int64_t v) {
    for (;;) {
      const uint8_t b = v & 0x7F;
      v >>= 7; // arithmetic
      if ((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40))) {
        u8(b);
        return;
      }
      u8(b | 0x80);
    }
  }
  template <typename T> void fixed(T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    bytes_.insert(bytes_.end(), b, b + sizeof v);
  }
  // A value in a DW_EH_PE format (no relative mode).
  void encoded(uint8_t encoding, uint64_t v) {
    switch (encoding) {
    case DW_EH_PE_uleb128:
      return uleb(v);
    case DW_EH_PE_udata4:
      return fixed(static_cast<uint32_t>(v));
    case DW_EH_PE_absptr:
      return fixed(v);
    default:
      ADD_FAILURE() << "writer: unsupported encoding " << int(encoding);
    }
  }

  void label(const std::string &name) { labels_[name] = static_cast<int64_t>(bytes_.size()); }
  // `to` minus `from`, as laid out by the previous pass (0 in the first).
  int64_t distance(const std::string &from, const std::string &to) const {
    return offset(to) - offset(from);
  }

  const std::vector<uint8_t> &bytes() const { return bytes_; }
  const std::map<std::string, int64_t> &labels() const { return labels_; }

private:
  int64_t offset(const std::string &name) const {
    const auto it = previous_.find(name);
    return it == previous_.end() ? 0 : it->second;
  }

  const std::map<std::string, int64_t> &previous_;
  std::vector<uint8_t> bytes_;
  std::map<std::string, int64_t> labels_;
};

struct Lsda {
  std::vector<uint8_t> bytes;
  std::map<std::string, int64_t> labels;

  const uint8_t *data() const { return bytes.data(); }
  const void *addr(const std::string &label, int64_t delta = 0) const {
    return data() + labels.at(label) + delta;
  }
  // The call-site actionValue that starts a chain at action `label`.
  int actionValue(const std::string &label) const {
    return static_cast<int>(1 + labels.at(label) - labels.at("actions"));
  }
  // The actionOffset stored in action `label`, as the trace prints it.
  void *actionOffset(const std::string &label, const std::string &next) const {
    return reinterpret_cast<void *>(static_cast<intptr_t>(labels.at(next) - labels.at(label + ".next")));
  }
};

template <typename Body> Lsda assemble(Body body) {
  Lsda lsda;
  for (int pass = 0; pass < 16; ++pass) {
    Writer w(lsda.labels);
    body(w);
    const bool settled = pass > 0 && w.labels() == lsda.labels;
    lsda.labels = w.labels();
    if (settled) {
      lsda.bytes = w.bytes();
      return lsda;
    }
  }
  ADD_FAILURE() << "writer: the table layout does not settle";
  return lsda;
}

// lpStart omitted; a type table ending at label "classInfo" unless
// `ttypeEncoding` is omit; the call-site table runs from "callSites" to
// "actions".
void header(Writer &w, uint8_t ttypeEncoding, uint8_t callSiteEncoding = DW_EH_PE_uleb128) {
  w.u8(DW_EH_PE_omit);
  w.u8(ttypeEncoding);
  if (ttypeEncoding != DW_EH_PE_omit) {
    w.uleb(w.distance("classInfoBase", "classInfo"));
    w.label("classInfoBase");
  }
  w.u8(callSiteEncoding);
  w.uleb(w.distance("callSites", "actions"));
  w.label("callSites");
}

// `firstAction` null: actionValue 0.
void callSite(Writer &w, uint64_t start, uint64_t length, uint64_t landingPad,
              const char *firstAction, uint8_t encoding = DW_EH_PE_uleb128) {
  w.encoded(encoding, start);
  w.encoded(encoding, length);
  w.encoded(encoding, landingPad);
  w.uleb(firstAction ? 1 + w.distance("actions", firstAction) : 0);
}

// `next` null: end of the chain.
void action(Writer &w, const std::string &name, int64_t filter, const char *next) {
  w.label(name);
  w.sleb(filter);
  w.label(name + ".next");
  w.sleb(next ? w.distance(name + ".next", next) : 0);
}

// --- Running the interpreter ------------------------------------------------

const char kTypeA[] = "TypeA";
const char kTypeB[] = "TypeB";
const char kTypeC[] = "TypeC";

uintptr_t id(const void *type) { return reinterpret_cast<uintptr_t>(type); }

struct Scan {
  lsda_result::outcome_t outcome;
  uintptr_t landingPad;
  std::string trace;
  lsda_result result;
};

Scan scan(const Lsda &lsda, uintptr_t pcOffset, const void *type) {
  testing::internal::CaptureStderr();
  const lsda_result r = ormix::scanExceptionTable(lsda.data(), pcOffset, id(type));
  return {r.outcome, r.landingPad, testing::internal::GetCapturedStderr(), r};
}

// One trace line of the personality, formatted as the library formats it.
__attribute__((format(printf, 1, 2))) std::string line(const char *format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return std::string("__ormix_personality: ") + buf + "\n";
}

const std::string kMatches = line("=> call site matches pc");
const std::string kFound = line("matching action found");

void withoutCoreDump() {
  const rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// What a child that aborts writes on stderr: exactly `text`.  Under
// qemu-user (the aarch64 bench on an x86-64 host) the emulator adds its own
// line about the signal after it, which the library never writes.
struct AbortOutput : testing::MatcherInterface<const std::string &> {
  explicit AbortOutput(std::string text) : text(std::move(text)) {}
  bool MatchAndExplain(const std::string &out, testing::MatchResultListener *) const override {
    return out == text || out == text + "qemu: uncaught target signal 6 (Aborted) - core dumped\n";
  }
  void DescribeTo(std::ostream *os) const override { *os << "is \"" << text << "\""; }
  std::string text;
};
testing::Matcher<const std::string &> abortOutput(const std::string &text) {
  return testing::MakeMatcher(new AbortOutput(text));
}

// --- Call-site table ---------------------------------------------------------

// Two adjacent ranges [0x100, 0x180) and [0x180, 0x190), multi-byte ULEB128
// fields; an action record nobody names follows the table, so the walk must
// stop at the table's length.
TEST(CallSiteTable, HalfOpenRanges) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_omit);
    callSite(w, 0x100, 0x80, 0x400, nullptr);
    callSite(w, 0x180, 0x10, 0x480, nullptr);
    w.label("actions");
    action(w, "unused", 1, nullptr);
  });
  const std::string r1 = line("call site (start=+0x100, len=128, landingPad=+0x400, actionValue=0)");
  const std::string r2 = line("call site (start=+0x180, len=16, landingPad=+0x480, actionValue=0)");
  const struct {
    uintptr_t pcOffset;
    lsda_result::outcome_t outcome;
    uintptr_t landingPad;
    std::string trace;
  } cases[] = {
      {0xFF, lsda_result::noCallSite, 0, r1 + r2},
      {0x100, lsda_result::noHandler, 0x400, r1 + kMatches},
      {0x180, lsda_result::noHandler, 0x480, r1 + r2 + kMatches},
      {0x190, lsda_result::noCallSite, 0, r1 + r2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "pcOffset=0x" << std::hex << c.pcOffset);
    const Scan s = scan(lsda, c.pcOffset, kTypeA);
    EXPECT_EQ(s.outcome, c.outcome);
    EXPECT_EQ(s.landingPad, c.landingPad);
    EXPECT_EQ(s.trace, c.trace);
  }
}

// Records without a landing pad are skipped, with a line, whether they cover
// the pc or not; the next covering record decides, and with actionValue 0 it
// is a cleanup only.
TEST(CallSiteTable, RecordWithoutLandingPadIsSkipped) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_omit);
    callSite(w, 0x300, 0x10, 0, nullptr);
    callSite(w, 0x0, 0x200, 0, nullptr);
    callSite(w, 0x10, 0x10, 0x50, nullptr);
    w.label("actions");
  });
  const Scan s = scan(lsda, 0x18, kTypeA);
  EXPECT_EQ(s.outcome, lsda_result::noHandler);
  EXPECT_EQ(s.landingPad, 0x50u);
  EXPECT_EQ(s.trace, line("call site (start=+0x300, len=16, landingPad=+(nil), actionValue=0)") +
                         line("no landing pad, skipping") +
                         line("call site (start=+(nil), len=512, landingPad=+(nil), actionValue=0)") +
                         line("no landing pad, skipping") +
                         line("call site (start=+0x10, len=16, landingPad=+0x50, actionValue=0)") +
                         kMatches);
}

// An absolute landing-pad base in the header, with call-site fields in a
// fixed-width format: the decided record's landing pad counts from it.
TEST(CallSiteTable, LandingPadBaseWithFixedWidthFields) {
  const Lsda lsda = assemble([](Writer &w) {
    w.u8(DW_EH_PE_absptr);
    w.fixed<uint64_t>(0x4000);
    w.u8(DW_EH_PE_omit);
    w.u8(DW_EH_PE_udata4);
    w.uleb(w.distance("callSites", "actions"));
    w.label("callSites");
    callSite(w, 0x0, 0x10, 0x60, nullptr, DW_EH_PE_udata4);
    callSite(w, 0x10, 0x10, 0x70, nullptr, DW_EH_PE_udata4);
    w.label("actions");
  });
  const Scan s = scan(lsda, 0x18, kTypeA);
  EXPECT_EQ(s.outcome, lsda_result::noHandler);
  EXPECT_EQ(s.landingPad, 0x70u);
  EXPECT_TRUE(s.result.hasLpStart);
  EXPECT_EQ(s.result.lpStart, 0x4000u);
  EXPECT_EQ(ormix::landingPadAddress(s.result, 0x10000), 0x4070u);
  EXPECT_EQ(s.trace, line("call site (start=+(nil), len=16, landingPad=+0x60, actionValue=0)") +
                         line("call site (start=+0x10, len=16, landingPad=+0x70, actionValue=0)") +
                         kMatches);
}

// lpStart in the header, then no type table and uleb128 call sites running
// from "callSites" to "actions".  `lpStartEncoding` absptr: `lpStart` as
// written; sdata4|pcrel: `lpStart` is the distance from the field.
void headerWithLpStart(Writer &w, uint8_t lpStartEncoding, int64_t lpStart) {
  w.u8(lpStartEncoding);
  w.label("lpStartField");
  if (lpStartEncoding == DW_EH_PE_absptr)
    w.fixed<uint64_t>(static_cast<uint64_t>(lpStart));
  else
    w.fixed<int32_t>(static_cast<int32_t>(lpStart));
  w.u8(DW_EH_PE_omit);
  w.u8(DW_EH_PE_uleb128);
  w.uleb(w.distance("callSites", "actions"));
  w.label("callSites");
}

// The pad base the decided record's landing pad is counted from: the
// region start without an lpStart; with one, lpStart, whatever it holds (0
// is a base like any other, not "absent"), absolute or pc-relative.
TEST(CallSiteTable, LandingPadBase) {
  const uintptr_t funcStart = 0x10000;
  const Lsda omitted = assemble([](Writer &w) {
    header(w, DW_EH_PE_omit);
    callSite(w, 0x10, 0x10, 0x70, nullptr);
    w.label("actions");
  });
  const Lsda absolute = assemble([](Writer &w) {
    headerWithLpStart(w, DW_EH_PE_absptr, 0x4000);
    callSite(w, 0x10, 0x10, 0x70, nullptr);
    w.label("actions");
  });
  const Lsda zero = assemble([](Writer &w) {
    headerWithLpStart(w, DW_EH_PE_absptr, 0);
    callSite(w, 0x10, 0x10, 0x70, nullptr);
    w.label("actions");
  });
  const Lsda pcrel = assemble([](Writer &w) {
    headerWithLpStart(w, DW_EH_PE_pcrel | DW_EH_PE_sdata4, -0x2000);
    callSite(w, 0x10, 0x10, 0x70, nullptr);
    w.label("actions");
  });
  const uintptr_t pcrelBase = reinterpret_cast<uintptr_t>(pcrel.addr("lpStartField")) - 0x2000;
  const struct {
    const char *name;
    const Lsda &lsda;
    bool hasLpStart;
    uintptr_t lpStart;
    uintptr_t pad;
  } cases[] = {
      {"omitted", omitted, false, 0, funcStart + 0x70},
      {"absolute", absolute, true, 0x4000, 0x4070},
      {"absolute zero", zero, true, 0, 0x70},
      {"pcrel", pcrel, true, pcrelBase, pcrelBase + 0x70},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Scan s = scan(c.lsda, 0x18, kTypeA);
    EXPECT_EQ(s.outcome, lsda_result::noHandler);
    EXPECT_EQ(s.landingPad, 0x70u);
    EXPECT_EQ(s.result.hasLpStart, c.hasLpStart);
    EXPECT_EQ(s.result.lpStart, c.lpStart);
    EXPECT_EQ(ormix::landingPadAddress(s.result, funcStart), c.pad);
    EXPECT_EQ(s.trace, line("call site (start=+0x10, len=16, landingPad=+0x70, actionValue=0)") +
                           kMatches);
  }
}

// A function split over sections has a header per fragment, each naming an
// lpStart, and a fragment's call-site table runs on over the next ones'
// headers.  So with an lpStart the first record that covers the pc decides,
// landing pad or not; without one, a record without landing pad is skipped
// and a later record may still match.  The records here overlap, which a
// compiler does not write, to show which one decides.
TEST(CallSiteTable, WithLpStartTheFirstCoveringRecordDecides) {
  const auto records = [](Writer &w) {
    callSite(w, 0x40, 0x10, 0, nullptr);   // covers nothing below: skipped
    callSite(w, 0x0, 0x20, 0, nullptr);    // covers the pc, no landing pad
    callSite(w, 0x10, 0x10, 0x70, nullptr);
    w.label("actions");
  };
  const Lsda split = assemble([&](Writer &w) {
    headerWithLpStart(w, DW_EH_PE_absptr, 0x4000);
    records(w);
  });
  const Lsda whole = assemble([&](Writer &w) {
    header(w, DW_EH_PE_omit);
    records(w);
  });
  const std::string skipped =
      line("call site (start=+0x40, len=16, landingPad=+(nil), actionValue=0)") +
      line("no landing pad, skipping") +
      line("call site (start=+(nil), len=32, landingPad=+(nil), actionValue=0)") +
      line("no landing pad, skipping");
  const std::string third = line("call site (start=+0x10, len=16, landingPad=+0x70, actionValue=0)");

  const Scan s = scan(split, 0x18, kTypeA);
  EXPECT_EQ(s.outcome, lsda_result::coveredWithoutPad);
  EXPECT_EQ(s.landingPad, 0u);
  EXPECT_TRUE(s.result.hasLpStart);
  EXPECT_EQ(s.trace, skipped);

  const Scan w = scan(whole, 0x18, kTypeA);
  EXPECT_EQ(w.outcome, lsda_result::noHandler);
  EXPECT_EQ(w.landingPad, 0x70u);
  EXPECT_FALSE(w.result.hasLpStart);
  EXPECT_EQ(w.trace, skipped + third + kMatches);

  // With an lpStart, the first record decides the pc it covers; records
  // without landing pad that do not cover the pc are passed over as before,
  // and a pc that no record covers has no call site.
  const Scan later = scan(split, 0x48, kTypeA);
  EXPECT_EQ(later.outcome, lsda_result::coveredWithoutPad);
  EXPECT_EQ(later.trace, line("call site (start=+0x40, len=16, landingPad=+(nil), actionValue=0)") +
                             line("no landing pad, skipping"));
  const Scan past = scan(split, 0x20, kTypeA);
  EXPECT_EQ(past.outcome, lsda_result::noCallSite);
  EXPECT_EQ(past.trace, skipped + third);
}

// Numbers the readers report as overlong (a value past 64 bits), and
// padded ones, read on with their low 64 bits, as the runtime always read
// them: the start 0x10 + 2^70, the length 16 in four bytes, the filter
// 1 + 2^70 in eleven.
TEST(CallSiteTable, OverlongNumbersReadOnWithTheirLow64Bits) {
  const auto bytes = [](Writer &w, std::initializer_list<uint8_t> b) {
    for (uint8_t v : b)
      w.u8(v);
  };
  const Lsda lsda = assemble([&](Writer &w) {
    header(w, DW_EH_PE_absptr);
    bytes(w, {0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
    bytes(w, {0x90, 0x80, 0x80, 0x00});
    w.uleb(0x40);
    w.uleb(1 + w.distance("actions", "A1"));
    w.label("actions");
    w.label("A1");
    bytes(w, {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
    w.label("A1.next");
    w.sleb(0);
    w.fixed<uint64_t>(id(kTypeA)); // entry 1
    w.label("classInfo");
  });
  const Scan s = scan(lsda, 0x18, kTypeA);
  EXPECT_EQ(s.outcome, lsda_result::handler);
  EXPECT_EQ(s.landingPad, 0x40u);
  EXPECT_EQ(s.trace, line("classInfo=%p", lsda.addr("classInfo")) +
                         line("call site (start=+0x10, len=16, landingPad=+0x40, actionValue=1)") +
                         kMatches + line("actionEntry=%p", lsda.addr("A1")) +
                         line("typeInfoOffset=0x1 actionOffset=(nil)") +
                         line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
                              static_cast<const void *>(kTypeA)) +
                         line("typeInfo=TypeA") + kFound);
}

// An encoding the readers do not take ends the process with abort() and no
// line of its own, at the read that needs it: the lpStart before anything is
// written, the call-site encoding at the first record (after the classInfo
// line), the type-table encoding at the first type entry (after the
// record's typeInfoOffset line), whether it has no fixed size or a base the
// readers do not add.
TEST(UnsupportedEncodingDeathTest, AbortsWithoutALineWhereTheValueIsRead) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto typed = [](uint8_t ttypeEncoding) {
    return assemble([=](Writer &w) {
      header(w, ttypeEncoding);
      callSite(w, 0x0, 0x10, 0x40, "A1");
      w.label("actions");
      action(w, "A1", 1, nullptr);
      w.fixed<uint32_t>(0); // entry 1, in any of the encodings
      w.label("classInfo");
    });
  };
  const Lsda lpStart = assemble([](Writer &w) {
    w.u8(0x05); // no such format
    w.fixed<uint32_t>(0);
    w.u8(DW_EH_PE_omit);
    w.u8(DW_EH_PE_uleb128);
    w.uleb(w.distance("callSites", "actions"));
    w.label("callSites");
    callSite(w, 0x0, 0x10, 0x40, nullptr);
    w.label("actions");
  });
  const Lsda callSites = assemble([](Writer &w) {
    header(w, DW_EH_PE_udata4, DW_EH_PE_textrel | DW_EH_PE_udata4);
    for (uint32_t field : {0u, 0x10u, 0x40u})
      w.fixed(field);
    w.uleb(0);
    w.label("actions");
    w.label("classInfo");
  });
  const Lsda uleb = typed(DW_EH_PE_uleb128), textrel = typed(DW_EH_PE_textrel | DW_EH_PE_udata4);
  const auto toTypeInfoOffset = [](const Lsda &l) {
    return line("classInfo=%p", l.addr("classInfo")) +
           line("call site (start=+(nil), len=16, landingPad=+0x40, actionValue=1)") + kMatches +
           line("actionEntry=%p", l.addr("A1")) + line("typeInfoOffset=0x1 actionOffset=(nil)");
  };
  const struct {
    const char *name;
    const Lsda &lsda;
    std::string trace;
  } cases[] = {
      {"lpStart format 5", lpStart, ""},
      {"call sites textrel", callSites, line("classInfo=%p", callSites.addr("classInfo"))},
      {"types uleb128", uleb, toTypeInfoOffset(uleb)},
      {"types textrel", textrel, toTypeInfoOffset(textrel)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          withoutCoreDump();
          ormix::scanExceptionTable(c.lsda.data(), 0x8, id(kTypeA));
        },
        testing::KilledBySignal(SIGABRT), abortOutput(c.trace));
  }
}

// --- Action chains and the type table ----------------------------------------

// Absolute 8-byte type entries; the chain starts at A1 (catch TypeA) and goes
// back to A2 (catch TypeB), laid out before it: a negative actionOffset.
TEST(ActionChain, WalksUntilAnEntryMatches) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_absptr);
    callSite(w, 0x10, 0x20, 0x60, "A1");
    w.label("actions");
    action(w, "A2", 2, nullptr);
    action(w, "A1", 1, "A2");
    w.fixed<uint64_t>(id(kTypeB)); // entry 2
    w.fixed<uint64_t>(id(kTypeA)); // entry 1
    w.label("classInfo");
  });
  const std::string head =
      line("classInfo=%p", lsda.addr("classInfo")) +
      line("call site (start=+0x10, len=32, landingPad=+0x60, actionValue=%d)",
           lsda.actionValue("A1")) +
      kMatches + line("actionEntry=%p", lsda.addr("A1"));
  const std::string a1 =
      line("typeInfoOffset=0x1 actionOffset=%p", lsda.actionOffset("A1", "A2")) +
      line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
           static_cast<const void *>(kTypeA)) +
      line("typeInfo=TypeA");
  const std::string a2 = line("typeInfoOffset=0x2 actionOffset=(nil)") +
                         line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p",
                              lsda.addr("classInfo", -8), static_cast<const void *>(kTypeB)) +
                         line("typeInfo=TypeB");
  const struct {
    const char *thrown;
    lsda_result::outcome_t outcome;
    std::string trace;
  } cases[] = {
      {kTypeA, lsda_result::handler, head + a1 + kFound},
      {kTypeB, lsda_result::handler, head + a1 + a2 + kFound},
      {kTypeC, lsda_result::noHandler, head + a1 + a2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.thrown);
    const Scan s = scan(lsda, 0x2F, c.thrown);
    EXPECT_EQ(s.outcome, c.outcome);
    EXPECT_EQ(s.landingPad, 0x60u);
    EXPECT_EQ(s.trace, c.trace);
  }
}

// pcrel|indirect|sdata4 entries, as PIC code has them: entry 1 points at a
// slot holding TypeA's address; entry 2 is a plain 0, the catch-all.
TEST(ActionChain, NullEntryCatchesEverything) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, 0x9B);
    callSite(w, 0x0, 0x40, 0x80, "A1");
    w.label("actions");
    action(w, "A1", 1, "A2");
    action(w, "A2", 2, nullptr);
    w.fixed<int32_t>(0); // entry 2
    w.label("entry1");
    w.fixed<int32_t>(static_cast<int32_t>(w.distance("entry1", "slotA")));
    w.label("classInfo");
    w.label("slotA");
    w.fixed<uint64_t>(id(kTypeA));
  });
  const Scan s = scan(lsda, 0x20, kTypeB);
  EXPECT_EQ(s.outcome, lsda_result::handler);
  EXPECT_EQ(s.landingPad, 0x80u);
  EXPECT_EQ(s.trace,
            line("classInfo=%p", lsda.addr("classInfo")) +
                line("call site (start=+(nil), len=64, landingPad=+0x80, actionValue=1)") +
                kMatches + line("actionEntry=%p", lsda.addr("A1")) +
                line("typeInfoOffset=0x1 actionOffset=0x1") +
                line("encodingSize=4 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
                     static_cast<const void *>(kTypeA)) +
                line("typeInfo=TypeA") + line("typeInfoOffset=0x2 actionOffset=(nil)") +
                line("encodingSize=4 typeInfoPtrPtr=%p typeInfoPtr=(nil)",
                     lsda.addr("classInfo", -4)) +
                line("typeInfo=(null)") + kFound);
}

// Filter 0 marks a cleanup: it names no type entry (the zero word at
// classInfo would be a catch-all if it were read), the chain goes on.
// Absolute 4-byte entries, so the type name lives below 4 GiB.
TEST(ActionChain, CleanupMarkerReadsNoTypeEntry) {
#ifdef MAP_32BIT
  void *low = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                   -1, 0);
#else // x86's flag only: elsewhere a hint below 4 GiB, checked below
  void *low = mmap(reinterpret_cast<void *>(uintptr_t{0x40000000}), 4096, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
  ASSERT_NE(low, MAP_FAILED);
  ASSERT_LE(id(low), UINT32_MAX);
  char *const lowType = static_cast<char *>(low);
  std::strcpy(lowType, "LowType");

  const Lsda lsda = assemble([&](Writer &w) {
    header(w, DW_EH_PE_udata4);
    callSite(w, 0x8, 0x8, 0x20, "A1");
    w.label("actions");
    action(w, "A1", 0, "A2");
    action(w, "A2", 1, nullptr);
    w.fixed<uint32_t>(static_cast<uint32_t>(id(lowType))); // entry 1
    w.label("classInfo");
    w.fixed<uint32_t>(0);
  });
  const std::string chain =
      line("classInfo=%p", lsda.addr("classInfo")) +
      line("call site (start=+0x8, len=8, landingPad=+0x20, actionValue=1)") + kMatches +
      line("actionEntry=%p", lsda.addr("A1")) + line("typeInfoOffset=(nil) actionOffset=0x1") +
      line("typeInfoOffset=0x1 actionOffset=(nil)") +
      line("encodingSize=4 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
           static_cast<const void *>(lowType)) +
      line("typeInfo=LowType");
  const struct {
    const char *thrown;
    lsda_result::outcome_t outcome;
    std::string trace;
  } cases[] = {
      {lowType, lsda_result::handler, chain + kFound},
      {kTypeC, lsda_result::noHandler, chain},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.thrown);
    const Scan s = scan(lsda, 0xF, c.thrown);
    EXPECT_EQ(s.outcome, c.outcome);
    EXPECT_EQ(s.landingPad, 0x20u);
    EXPECT_EQ(s.trace, c.trace);
  }
  munmap(low, 4096);
}

// Without a type table the entry size is 0 and every entry reads as 0: a
// positive filter catches everything.
TEST(ActionChain, NoTypeTableMeansCatchAll) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_omit);
    callSite(w, 0x10, 0x10, 0x30, "A1");
    w.label("actions");
    action(w, "A1", 1, nullptr);
  });
  const Scan s = scan(lsda, 0x10, kTypeA);
  EXPECT_EQ(s.outcome, lsda_result::handler);
  EXPECT_EQ(s.landingPad, 0x30u);
  EXPECT_EQ(s.trace, line("call site (start=+0x10, len=16, landingPad=+0x30, actionValue=1)") +
                         kMatches + line("actionEntry=%p", lsda.addr("A1")) +
                         line("typeInfoOffset=0x1 actionOffset=(nil)") +
                         line("encodingSize=0 typeInfoPtrPtr=(nil) typeInfoPtr=(nil)") +
                         line("typeInfo=(null)") + kFound);
}

// An exception-specification filter further down the chain: the lines so
// far, then the fatal line, then abort.
TEST(ActionChainDeathTest, NegativeFilterIsFatal) {
  // The expected text holds addresses of this process: the child must be a
  // fork, not a re-executed copy.
  GTEST_FLAG_SET(death_test_style, "fast");
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_absptr);
    callSite(w, 0x0, 0x10, 0x40, "A1");
    w.label("actions");
    action(w, "A1", 1, "A2");
    action(w, "A2", -1, nullptr);
    w.fixed<uint64_t>(id(kTypeA)); // entry 1
    w.label("classInfo");
  });
  const std::string expected =
      line("classInfo=%p", lsda.addr("classInfo")) +
      line("call site (start=+(nil), len=16, landingPad=+0x40, actionValue=1)") + kMatches +
      line("actionEntry=%p", lsda.addr("A1")) + line("typeInfoOffset=0x1 actionOffset=0x1") +
      line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
           static_cast<const void *>(kTypeA)) +
      line("typeInfo=TypeA") + line("typeInfoOffset=0xffffffffffffffff actionOffset=(nil)") +
      "__ormix_personality fatal: (typeInfoOffset >= 0) && \"Filter clauses are not supported\"\n";
  EXPECT_EXIT(
      {
        withoutCoreDump();
        ormix::scanExceptionTable(lsda.data(), 0x8, id(kTypeB));
      },
      testing::KilledBySignal(SIGABRT), abortOutput(expected));
}

// A chain that runs into a loop it did not start in: A -> B -> C -> B.  The
// walk writes each record it reads until it notices the loop, then the fatal
// line.
TEST(ActionChainDeathTest, ChainComingBackIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_absptr);
    callSite(w, 0x0, 0x10, 0x40, "A");
    w.label("actions");
    action(w, "A", 0, "B");
    action(w, "B", 1, "C");
    action(w, "C", 2, "B");
    w.fixed<uint64_t>(id(kTypeC)); // entry 2
    w.fixed<uint64_t>(id(kTypeB)); // entry 1
    w.label("classInfo");
  });
  const std::string b =
      line("typeInfoOffset=0x1 actionOffset=%p", lsda.actionOffset("B", "C")) +
      line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo"),
           static_cast<const void *>(kTypeB)) +
      line("typeInfo=TypeB");
  const std::string c =
      line("typeInfoOffset=0x2 actionOffset=%p", lsda.actionOffset("C", "B")) +
      line("encodingSize=8 typeInfoPtrPtr=%p typeInfoPtr=%p", lsda.addr("classInfo", -8),
           static_cast<const void *>(kTypeC)) +
      line("typeInfo=TypeC");
  const std::string expected =
      line("classInfo=%p", lsda.addr("classInfo")) +
      line("call site (start=+(nil), len=16, landingPad=+0x40, actionValue=1)") + kMatches +
      line("actionEntry=%p", lsda.addr("A")) +
      line("typeInfoOffset=(nil) actionOffset=%p", lsda.actionOffset("A", "B")) + b + c +
      "__ormix_personality fatal: (nextEntry != revisitMark) && \"Action chain does not end\"\n";
  EXPECT_EXIT(
      {
        withoutCoreDump();
        ormix::scanExceptionTable(lsda.data(), 0x8, id(kTypeA));
      },
      testing::KilledBySignal(SIGABRT), abortOutput(expected));
}

// --- The readers with bounds, as the tools use them ---------------------------

// A tool reads a table with its section's end (here: the table's own) and
// bounds for what the table points to (the action table up to the end).
struct Bounded {
  ormix::byte_cursor cursor; // past the header
  ormix::lsda_header h;
  ormix::address_range rest; // action records and type entries
};

Bounded readBounded(const Lsda &lsda, size_t cut = SIZE_MAX) {
  const uintptr_t begin = id(lsda.data());
  const uintptr_t end = begin + std::min(cut, lsda.bytes.size());
  Bounded b;
  b.cursor = ormix::cursorAt(begin, end, {begin, end});
  b.h = ormix::readLsdaHeader(b.cursor);
  b.rest = {b.h.callSiteTableEnd, end};
  return b;
}

// A header cut anywhere, or whose call-site table runs past the end, is a
// read past the end.
TEST(BoundedReaders, HeaderPastTheEnd) {
  const Lsda lsda = assemble([](Writer &w) {
    w.u8(DW_EH_PE_udata4);
    w.fixed<uint32_t>(0x1000);
    w.u8(DW_EH_PE_udata4);
    w.uleb(0x80);
    w.label("classInfoBase");
    w.u8(DW_EH_PE_uleb128);
    w.uleb(0x81); // past the end
    w.label("callSites");
  });
  const size_t headerSize = static_cast<size_t>(lsda.labels.at("callSites"));
  for (size_t cut = 0; cut <= headerSize; ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    EXPECT_EQ(readBounded(lsda, cut).cursor.failure, ormix::read_failure::pastEnd);
  }
}

// Addresses that the table's numbers compute (an action record from a huge
// actionValue or actionOffset, a type entry of a huge index) lie outside the
// bounds and are reported; none of them becomes a pointer.  The records
// that lie inside read as usual.
TEST(BoundedReaders, AddressesOutsideTheBoundsAreReported) {
  const Lsda lsda = assemble([](Writer &w) {
    header(w, DW_EH_PE_udata4);
    callSite(w, 0x0, 0x10, 0x40, "A1");
    w.label("actions");
    action(w, "A1", 1, "A2");
    w.label("A2");
    w.sleb(8000000000); // a type index that the type table does not hold
    w.label("A2.next");
    w.sleb(INT64_MIN);  // far before the table
    w.label("A3");
    w.sleb(1);
    w.label("A3.next");
    w.sleb(INT64_MAX);  // far past it
    w.fixed<uint32_t>(0); // entry 1: a catch-all
    w.label("classInfo");
  });
  using ormix::read_failure;
  Bounded b = readBounded(lsda);
  ASSERT_EQ(b.cursor.failure, read_failure::none);
  const ormix::call_site_record r = ormix::readCallSite(b.cursor, b.h.callSiteEncoding);
  ASSERT_EQ(b.cursor.failure, read_failure::none);

  for (uint64_t actionValue : {uint64_t(1) << 63, ~uint64_t(0), uint64_t(lsda.bytes.size())})
    EXPECT_EQ(ormix::firstAction(b.h, actionValue, b.rest).failure, read_failure::outOfBounds)
        << actionValue;

  ormix::byte_cursor a = ormix::firstAction(b.h, r.actionValue, b.rest);
  ormix::action_record rec = ormix::readActionRecord(a);
  ASSERT_EQ(a.failure, read_failure::none);
  ormix::byte_cursor entry = ormix::typeEntryAt(b.h, rec.typeInfoOffset, b.rest, b.rest);
  EXPECT_EQ(ormix::readTypeEntry(entry, b.h).typeInfoPtr, 0u);
  EXPECT_EQ(entry.failure, read_failure::none);
  ASSERT_TRUE(ormix::nextAction(a, rec, b.rest));
  EXPECT_EQ(a.pos, id(lsda.addr("A2")));
  rec = ormix::readActionRecord(a);
  ASSERT_EQ(a.failure, read_failure::none);
  EXPECT_EQ(rec.typeInfoOffset, 8000000000);
  EXPECT_EQ(ormix::typeEntryAt(b.h, rec.typeInfoOffset, b.rest, b.rest).failure, read_failure::outOfBounds);
  ASSERT_TRUE(ormix::nextAction(a, rec, b.rest));
  EXPECT_EQ(a.failure, read_failure::outOfBounds);

  ormix::byte_cursor a3 = ormix::actionCursor(id(lsda.addr("A3")), b.rest);
  rec = ormix::readActionRecord(a3);
  ASSERT_EQ(a3.failure, read_failure::none);
  ASSERT_TRUE(ormix::nextAction(a3, rec, b.rest));
  EXPECT_EQ(a3.failure, read_failure::outOfBounds);
}

} // namespace
