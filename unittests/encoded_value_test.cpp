// The exception-table number readers of encoded_value.h on byte fixtures:
// what they read, where they leave the cursor, and what they report on
// bytes they cannot read.
#include "encoded_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ormix::byte_cursor;
using ormix::getEncodingSize;
using ormix::read_failure;
using ormix::readEncodedPointer;
using ormix::readSLEB128;
using ormix::readULEB128;

std::string hex(uintptr_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016jx", static_cast<uintmax_t>(v));
  return buf;
}

const char *name(read_failure f) {
  switch (f) {
  case read_failure::none:
    return "none";
  case read_failure::overlongLeb:
    return "overlongLeb";
  case read_failure::unsupportedEncoding:
    return "unsupportedEncoding";
  case read_failure::pastEnd:
    return "pastEnd";
  case read_failure::outOfBounds:
    return "outOfBounds";
  case read_failure::slotOutOfBounds:
    return "slotOutOfBounds";
  }
  return "?";
}

// Fixtures are copied to an odd offset of an aligned buffer, so every
// fixed-width value is read unaligned.  The cursor ends where the fixture
// does, and indirect slots must lie within the fixture.
constexpr size_t kMisalign = 1;

struct Fixture {
  alignas(16) uint8_t storage[64] = {};
  const uint8_t *begin, *end;
  explicit Fixture(const std::vector<uint8_t> &bytes) {
    if (!bytes.empty())
      std::memcpy(storage + kMisalign, bytes.data(), bytes.size());
    begin = storage + kMisalign;
    end = begin + bytes.size();
  }
  byte_cursor cursor(size_t at) const {
    const uintptr_t b = reinterpret_cast<uintptr_t>(begin), e = reinterpret_cast<uintptr_t>(end);
    return ormix::cursorAt(b + at, e, {b, e});
  }
};

enum class Reader { uleb, sleb, pointer };

struct ReadCase {
  const char *name;
  Reader reader;
  uint8_t encoding;           // for Reader::pointer
  std::vector<uint8_t> bytes; // the fixture
  size_t at;                  // offset of the value in `bytes`
  // The expected value, from the address the value starts at: pcrel results
  // depend on where the fixture lies.
  std::function<uintptr_t(uintptr_t field)> expected;
  size_t advance; // expected cursor movement
  read_failure failure = read_failure::none;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

std::function<uintptr_t(uintptr_t)> is(uintptr_t v) {
  return [v](uintptr_t) { return v; };
}
std::function<uintptr_t(uintptr_t)> fieldPlus(intptr_t d) {
  return [d](uintptr_t field) { return field + static_cast<uintptr_t>(d); };
}

constexpr uintptr_t kAllOnes = ~static_cast<uintptr_t>(0);
// The pointer an indirect slot holds, little-endian in the fixtures below.
constexpr uintptr_t kSlot = 0x1122334455667788;
#define SLOT_BYTES 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11
#define EIGHT_BYTES 0x88, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1
constexpr uintptr_t kEight = 0xF1E2D3C4B5A69788;
#define NINE_CONTINUED 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80

const ReadCase kReadCases[] = {
    // Unsigned LEB128.
    {"uleb_1byte_7f", Reader::uleb, 0, {0x7F}, 0, is(127), 1},
    {"uleb_2byte_128", Reader::uleb, 0, {0x80, 0x01}, 0, is(128), 2},
    {"uleb_5byte_past_bit31", Reader::uleb, 0, {0x80, 0x80, 0x80, 0x80, 0x7F}, 0,
     is(0x7F0000000), 5},
    {"uleb_10byte_all_ones", Reader::uleb, 0,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0, is(kAllOnes), 10},
    // Padding: zero groups past bit 63 are well-formed; the cursor moves
    // past the whole number.
    {"uleb_12byte_padded", Reader::uleb, 0, {0x81, NINE_CONTINUED, 0x80, 0x00}, 0, is(1), 12},
    // A value of 2^64 or more: its low 64 bits, and reported.
    {"uleb_10byte_bit64_overlong", Reader::uleb, 0, {NINE_CONTINUED, 0x02}, 0, is(0), 10,
     read_failure::overlongLeb},
    {"uleb_11byte_overlong", Reader::uleb, 0, {0x81, NINE_CONTINUED, 0x7F}, 0, is(1), 11,
     read_failure::overlongLeb},

    // Signed LEB128.
    {"sleb_1byte_7f_minus1", Reader::sleb, 0, {0x7F}, 0, is(kAllOnes), 1},
    {"sleb_1byte_3f_no_fill", Reader::sleb, 0, {0x3F}, 0, is(63), 1},
    {"sleb_1byte_40_minus64", Reader::sleb, 0, {0x40}, 0, is(static_cast<uintptr_t>(-64)), 1},
    {"sleb_2byte_128", Reader::sleb, 0, {0x80, 0x01}, 0, is(128), 2},
    {"sleb_2byte_minus128", Reader::sleb, 0, {0x80, 0x7F}, 0, is(static_cast<uintptr_t>(-128)), 2},
    {"sleb_5byte_int32_min", Reader::sleb, 0, {0x80, 0x80, 0x80, 0x80, 0x78}, 0,
     is(0xFFFFFFFF80000000), 5},
    {"sleb_5byte_int32_max_no_fill", Reader::sleb, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 0,
     is(0x7FFFFFFF), 5},
    // Shift 63 after nine bytes: the fill still sets bit 63.
    {"sleb_9byte_fill_bit63", Reader::sleb, 0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40},
     0, is(0xC000000000000000), 9},
    {"sleb_10byte_int64_min", Reader::sleb, 0, {NINE_CONTINUED, 0x7F}, 0, is(0x8000000000000000), 10},
    {"sleb_11byte_padded_minus1", Reader::sleb, 0,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, is(kAllOnes), 11},
    {"sleb_12byte_padded_1", Reader::sleb, 0, {0x81, NINE_CONTINUED, 0x80, 0x00}, 0, is(1), 12},
    // Outside the int64_t range: the low 64 bits (no fill past shift 63),
    // and reported.
    {"sleb_10byte_overlong", Reader::sleb, 0, {NINE_CONTINUED, 0x40}, 0, is(0), 10,
     read_failure::overlongLeb},
    {"sleb_11byte_overlong", Reader::sleb, 0, {0x81, NINE_CONTINUED, 0x7F}, 0, is(1), 11,
     read_failure::overlongLeb},

    // Pointer formats, no relative mode.
    {"ptr_absptr", Reader::pointer, 0x00, {EIGHT_BYTES}, 0, is(kEight), 8},
    {"ptr_udata8", Reader::pointer, 0x04, {EIGHT_BYTES}, 0, is(kEight), 8},
    {"ptr_sdata8", Reader::pointer, 0x0C, {EIGHT_BYTES}, 0, is(kEight), 8},
    {"ptr_udata2_ffff", Reader::pointer, 0x02, {0xFF, 0xFF}, 0, is(65535), 2},
    {"ptr_sdata2_ffff", Reader::pointer, 0x0A, {0xFF, 0xFF}, 0, is(kAllOnes), 2},
    {"ptr_sdata2_positive", Reader::pointer, 0x0A, {0x34, 0x12}, 0, is(0x1234), 2},
    {"ptr_udata4", Reader::pointer, 0x03, {0x78, 0x56, 0x34, 0x92}, 0, is(0x92345678), 4},
    {"ptr_sdata4", Reader::pointer, 0x0B, {0x78, 0x56, 0x34, 0x92}, 0, is(0xFFFFFFFF92345678), 4},
    {"ptr_uleb128", Reader::pointer, 0x01, {0x80, 0x01}, 0, is(128), 2},
    {"ptr_sleb128", Reader::pointer, 0x09, {0x7F}, 0, is(kAllOnes), 1},
    {"ptr_omit", Reader::pointer, 0xFF, {0x12, 0x34}, 0, is(0), 0},
    // An overlong value still gets its base added: the reading goes on.
    {"ptr_pcrel_uleb128_overlong", Reader::pointer, 0x11, {0x81, NINE_CONTINUED, 0x7F}, 0,
     fieldPlus(1), 11, read_failure::overlongLeb},

    // pcrel adds the address the value starts at, not the one after it.
    {"ptr_pcrel_sdata4_negative", Reader::pointer, 0x1B, {0xF0, 0xFF, 0xFF, 0xFF}, 0,
     fieldPlus(-16), 4},
    // Indirect: load the pointer at the computed address; the cursor moves
    // past the displacement only.  Slot before the field, then after it.
    {"ptr_indirect_pcrel_sdata4", Reader::pointer, 0x9B, {SLOT_BYTES, 0xF8, 0xFF, 0xFF, 0xFF}, 8,
     is(kSlot), 4},
    {"ptr_indirect_pcrel_sdata8", Reader::pointer, 0x9C,
     {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, SLOT_BYTES}, 0, is(kSlot), 8},
    // Zero stays zero: no base added, nothing loaded (the bytes after the
    // field would be loaded if the field's own address were taken).
    {"ptr_pcrel_zero", Reader::pointer, 0x1B, {0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}, 0,
     is(0), 4},
    {"ptr_indirect_pcrel_zero", Reader::pointer, 0x9B,
     {0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}, 0, is(0), 4},
    {"ptr_indirect_zero", Reader::pointer, 0x83, {0x00, 0x00, 0x00, 0x00}, 0, is(0), 4},

    // Values that run past the end of the bytes: nothing read.
    {"uleb_unterminated", Reader::uleb, 0, {0x80, 0x80}, 0, is(0), 0, read_failure::pastEnd},
    {"sleb_unterminated", Reader::sleb, 0, {0xFF}, 0, is(0), 0, read_failure::pastEnd},
    {"uleb_empty", Reader::uleb, 0, {}, 0, is(0), 0, read_failure::pastEnd},
    {"ptr_udata2_short", Reader::pointer, 0x02, {0x01}, 0, is(0), 0, read_failure::pastEnd},
    {"ptr_sdata4_short", Reader::pointer, 0x0B, {0x01, 0x02, 0x03}, 0, is(0), 0,
     read_failure::pastEnd},
    {"ptr_udata8_short", Reader::pointer, 0x04, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, 0, is(0),
     0, read_failure::pastEnd},
    {"ptr_uleb128_unterminated", Reader::pointer, 0x01, {0x80}, 0, is(0), 0, read_failure::pastEnd},
    // A slot outside the slot range (here: the fixture), before it or
    // partly past its end.
    {"ptr_indirect_slot_before", Reader::pointer, 0x9B, {0xF0, 0xFF, 0xFF, 0xFF}, 0, is(0), 4,
     read_failure::slotOutOfBounds},
    {"ptr_indirect_slot_past_end", Reader::pointer, 0x9B, {0x04, 0x00, 0x00, 0x00, 0x11, 0x22}, 0,
     is(0), 4, read_failure::slotOutOfBounds},
};

class ReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, DecodesAndMovesCursor) {
  const ReadCase &c = GetParam();
  const Fixture f(c.bytes);
  byte_cursor cursor = f.cursor(c.at);
  const uintptr_t field = cursor.pos;
  uintptr_t value = 0;
  switch (c.reader) {
  case Reader::uleb:
    value = readULEB128(cursor);
    break;
  case Reader::sleb:
    value = static_cast<uintptr_t>(readSLEB128(cursor));
    break;
  case Reader::pointer:
    value = readEncodedPointer(cursor, c.encoding);
    break;
  }
  EXPECT_EQ(hex(value), hex(c.expected(field)));
  EXPECT_STREQ(name(cursor.failure), name(c.failure));
  if (!ormix::stopped(cursor)) {
    EXPECT_EQ(cursor.pos - field, c.advance);
  }

  // For a fixed-width format the type-table stride is what the reader reads.
  const uint8_t format = c.encoding & ormix::DW_EH_PE_formatMask;
  if (c.reader == Reader::pointer && c.failure == read_failure::none &&
      format != ormix::DW_EH_PE_uleb128 && format != ormix::DW_EH_PE_sleb128) {
    byte_cursor sized = f.cursor(0);
    EXPECT_EQ(getEncodingSize(sized, c.encoding), c.advance);
    EXPECT_EQ(sized.failure, read_failure::none);
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase> &info) {
                           return std::string(info.param.name);
                         });

// The stride depends on the format bits alone: relative and indirect bits,
// even ones the pointer reader rejects, do not change it.  Only 0xFF itself
// is "omitted".
TEST(EncodingSize, OnlyFormatBitsCount) {
  const struct {
    uint8_t format;
    unsigned size;
  } formats[] = {{0x00, 8}, {0x02, 2}, {0x03, 4}, {0x04, 8}, {0x0A, 2}, {0x0B, 4}, {0x0C, 8}};
  byte_cursor c = ormix::unboundedCursor(nullptr);
  for (const auto &f : formats) {
    for (unsigned high = 0; high <= 0xF0; high += 0x10) {
      const uint8_t encoding = static_cast<uint8_t>(high | f.format);
      SCOPED_TRACE(hex(encoding));
      EXPECT_EQ(getEncodingSize(c, encoding), f.size);
    }
  }
  EXPECT_EQ(getEncodingSize(c, 0xFF), 0u);
  EXPECT_EQ(c.failure, read_failure::none);
}

// Encodings the readers do not take: the read reports it and reads nothing.
struct UnsupportedCase {
  const char *name;
  bool size; // getEncodingSize, else readEncodedPointer
  uint8_t encoding;
};

void PrintTo(const UnsupportedCase &c, std::ostream *os) { *os << c.name; }

const UnsupportedCase kUnsupportedCases[] = {
    {"size_uleb128", true, 0x01},      {"size_sleb128", true, 0x09},
    {"size_format5", true, 0x05},      {"size_format6", true, 0x06},
    {"size_format7", true, 0x07},      {"size_format8", true, 0x08},
    {"size_format13", true, 0x0D},     {"size_format14", true, 0x0E},
    {"size_format15", true, 0x0F},     {"read_format5", false, 0x05},
    {"read_format6", false, 0x06},     {"read_format7", false, 0x07},
    {"read_format8", false, 0x08},     {"read_format13", false, 0x0D},
    {"read_format14", false, 0x0E},    {"read_format15", false, 0x0F},
    // Relative modes other than none and pcrel, on a zero value.
    {"read_textrel", false, 0x20},     {"read_datarel", false, 0x30},
    {"read_funcrel", false, 0x40},     {"read_aligned", false, 0x50},
    {"read_relative60", false, 0x60},  {"read_relative70", false, 0x70},
    // The indirect bit on omit's other bits: relative 0x70.
    {"read_omit_without_indirect", false, 0x7F},
};

class UnsupportedEncodingTest : public testing::TestWithParam<UnsupportedCase> {};

TEST_P(UnsupportedEncodingTest, IsReportedAndReadsNothing) {
  const UnsupportedCase &c = GetParam();
  const Fixture f(std::vector<uint8_t>(16, 0));
  byte_cursor cursor = f.cursor(0);
  const uintptr_t value = c.size ? getEncodingSize(cursor, c.encoding) : readEncodedPointer(cursor, c.encoding);
  EXPECT_EQ(value, 0u);
  EXPECT_STREQ(name(cursor.failure), name(read_failure::unsupportedEncoding));
  EXPECT_EQ(cursor.pos, reinterpret_cast<uintptr_t>(f.begin));
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnsupportedEncodingTest, testing::ValuesIn(kUnsupportedCases),
                         [](const testing::TestParamInfo<UnsupportedCase> &info) {
                           return std::string(info.param.name);
                         });

// A stopped cursor stays stopped: later reads return 0, move nothing and
// keep the first reason.  An overlong number does not stop it, and a later
// failure that does replaces it.
TEST(Cursor, StopsAtTheFirstFailure) {
  const Fixture f({0x05, 0x06, 0x07});
  byte_cursor c = f.cursor(0);
  c.end = c.pos + 1; // one byte readable
  EXPECT_EQ(readEncodedPointer(c, ormix::DW_EH_PE_udata2), 0u);
  EXPECT_EQ(c.failure, read_failure::pastEnd);
  EXPECT_EQ(readULEB128(c), 0u);
  EXPECT_EQ(ormix::readU8(c), 0u);
  EXPECT_EQ(readEncodedPointer(c, 0x05), 0u);
  EXPECT_EQ(c.failure, read_failure::pastEnd);
  EXPECT_EQ(c.pos, reinterpret_cast<uintptr_t>(f.begin));

  const Fixture g({0x81, NINE_CONTINUED, 0x7F, 0x05, 0x80});
  byte_cursor d = g.cursor(0);
  EXPECT_EQ(readULEB128(d), 1u);
  EXPECT_EQ(d.failure, read_failure::overlongLeb);
  EXPECT_EQ(readULEB128(d), 5u);
  EXPECT_EQ(d.failure, read_failure::overlongLeb);
  EXPECT_EQ(readULEB128(d), 0u);
  EXPECT_EQ(d.failure, read_failure::pastEnd);
}

} // namespace
