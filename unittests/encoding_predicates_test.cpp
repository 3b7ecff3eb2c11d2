// The predicates of encoded_value.h that tools ask to name a table's
// problem say exactly which encodings the readers take: for every byte, the
// reader reads when the predicate says yes and reports an unsupported
// encoding when it says no.
#include "encoded_value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using ormix::byte_cursor;
using ormix::read_failure;

// A zero value: it stays zero under pcrel and indirect alike, so no read
// goes through the fixture's bytes to memory elsewhere; long enough for
// every format.
alignas(16) const uint8_t kZeros[16] = {};

byte_cursor zeros() {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(kZeros);
  return ormix::cursorAt(begin, begin + sizeof kZeros, {begin, begin + sizeof kZeros});
}

TEST(EncodingPredicates, SupportedEncodingIsWhatThePointerReaderTakes) {
  for (unsigned e = 0; e < 256; ++e) {
    const uint8_t encoding = static_cast<uint8_t>(e);
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << e);
    byte_cursor c = zeros();
    EXPECT_EQ(ormix::readEncodedPointer(c, encoding), 0u);
    EXPECT_EQ(c.failure, ormix::isSupportedEncoding(encoding) ? read_failure::none
                                                               : read_failure::unsupportedEncoding);
  }
}

TEST(EncodingPredicates, FixedSizeIsWhatTheSizeReaderTakes) {
  for (unsigned e = 0; e < 256; ++e) {
    const uint8_t encoding = static_cast<uint8_t>(e);
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << e);
    byte_cursor c = zeros();
    const unsigned size = ormix::getEncodingSize(c, encoding);
    EXPECT_EQ(c.failure, ormix::hasFixedSize(encoding) ? read_failure::none
                                                        : read_failure::unsupportedEncoding);
    EXPECT_EQ(size == 0, encoding == ormix::DW_EH_PE_omit || c.failure != read_failure::none);
  }
}

} // namespace
