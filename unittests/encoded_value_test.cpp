// The exception-table number readers of encoded_value.h on byte fixtures.
#include "encoded_value.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ormix::getEncodingSize;
using ormix::readEncodedPointer;
using ormix::readSLEB128;
using ormix::readULEB128;

std::string hex(uintptr_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016jx", static_cast<uintmax_t>(v));
  return buf;
}

// Fixtures are copied to an odd offset of an aligned buffer, so every
// fixed-width value is read unaligned.
constexpr size_t kMisalign = 1;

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

const ReadCase kReadCases[] = {
    // Unsigned LEB128.
    {"uleb_1byte_7f", Reader::uleb, 0, {0x7F}, 0, is(127), 1},
    {"uleb_2byte_128", Reader::uleb, 0, {0x80, 0x01}, 0, is(128), 2},
    {"uleb_5byte_past_bit31", Reader::uleb, 0, {0x80, 0x80, 0x80, 0x80, 0x7F}, 0,
     is(0x7F0000000), 5},
    {"uleb_10byte_all_ones", Reader::uleb, 0,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0, is(kAllOnes), 10},
    // Groups past bit 63 add nothing (no wrapped shift), the cursor still
    // moves past the whole number.
    {"uleb_11byte_padded", Reader::uleb, 0,
     {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, 0, is(1), 11},

    // Signed LEB128.
    {"sleb_1byte_7f_minus1", Reader::sleb, 0, {0x7F}, 0, is(kAllOnes), 1},
    {"sleb_1byte_3f_no_fill", Reader::sleb, 0, {0x3F}, 0, is(63), 1},
    {"sleb_2byte_128", Reader::sleb, 0, {0x80, 0x01}, 0, is(128), 2},
    {"sleb_2byte_minus128", Reader::sleb, 0, {0x80, 0x7F}, 0, is(static_cast<uintptr_t>(-128)), 2},
    {"sleb_5byte_int32_min", Reader::sleb, 0, {0x80, 0x80, 0x80, 0x80, 0x78}, 0,
     is(0xFFFFFFFF80000000), 5},
    {"sleb_5byte_int32_max_no_fill", Reader::sleb, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 0,
     is(0x7FFFFFFF), 5},
    // Shift 63 after nine bytes: the fill still sets bit 63.
    {"sleb_9byte_fill_bit63", Reader::sleb, 0,
     {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40}, 0, is(0xC000000000000000), 9},
    // Shift 70 after ten bytes: no fill, although bit 6 of the last byte is set.
    {"sleb_10byte_no_fill", Reader::sleb, 0,
     {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40}, 0, is(0), 10},
    {"sleb_10byte_int64_min", Reader::sleb, 0,
     {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, 0, is(0x8000000000000000), 10},
    {"sleb_11byte_padded_minus1", Reader::sleb, 0,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, is(kAllOnes), 11},
    {"sleb_11byte_high_groups_dropped", Reader::sleb, 0,
     {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, 0, is(1), 11},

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
};

class ReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, DecodesAndMovesCursor) {
  const ReadCase &c = GetParam();
  alignas(16) uint8_t storage[64] = {};
  ASSERT_LE(kMisalign + c.bytes.size(), sizeof storage);
  std::memcpy(storage + kMisalign, c.bytes.data(), c.bytes.size());
  const uint8_t *const field = storage + kMisalign + c.at;

  const uint8_t *cursor = field;
  uintptr_t value = 0;
  switch (c.reader) {
  case Reader::uleb:
    value = readULEB128(&cursor);
    break;
  case Reader::sleb:
    value = readSLEB128(&cursor);
    break;
  case Reader::pointer:
    value = readEncodedPointer(&cursor, c.encoding);
    break;
  }
  EXPECT_EQ(hex(value), hex(c.expected(reinterpret_cast<uintptr_t>(field))));
  EXPECT_EQ(static_cast<size_t>(cursor - field), c.advance);

  // For a fixed-width format the type-table stride is what the reader reads.
  const uint8_t format = c.encoding & ormix::DW_EH_PE_formatMask;
  if (c.reader == Reader::pointer && format != ormix::DW_EH_PE_uleb128 &&
      format != ormix::DW_EH_PE_sleb128) {
    EXPECT_EQ(getEncodingSize(c.encoding), c.advance);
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
  for (const auto &f : formats) {
    for (unsigned high = 0; high <= 0xF0; high += 0x10) {
      const uint8_t encoding = static_cast<uint8_t>(high | f.format);
      SCOPED_TRACE(hex(encoding));
      EXPECT_EQ(getEncodingSize(encoding), f.size);
    }
  }
  EXPECT_EQ(getEncodingSize(0xFF), 0u);
}

// Unsupported encodings end the process with abort() and write nothing.
struct AbortCase {
  const char *name;
  bool size; // getEncodingSize, else readEncodedPointer
  uint8_t encoding;
};

void PrintTo(const AbortCase &c, std::ostream *os) { *os << c.name; }

const AbortCase kAbortCases[] = {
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
};

class ReaderDeathTest : public testing::TestWithParam<AbortCase> {};

volatile uintptr_t sink;

void withoutCoreDump() {
  const rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

TEST_P(ReaderDeathTest, AbortsWithoutMessage) {
  const AbortCase &c = GetParam();
  alignas(16) const uint8_t zeros[16] = {};
  EXPECT_EXIT(
      {
        withoutCoreDump();
        const uint8_t *cursor = zeros + kMisalign;
        sink = c.size ? getEncodingSize(c.encoding) : readEncodedPointer(&cursor, c.encoding);
      },
      testing::KilledBySignal(SIGABRT), testing::Matcher<const std::string &>(""));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReaderDeathTest, testing::ValuesIn(kAbortCases),
                         [](const testing::TestParamInfo<AbortCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
