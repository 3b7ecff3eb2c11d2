// The predicates of encoded_value.h that tools ask before reading a table
// say exactly which encodings the readers take: for every byte, the reader
// returns when the predicate says yes and aborts when it says no.
#include "encoded_value.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Runs `read`: true if it returned, false if it called abort().  The
// readers abort by raising SIGABRT; a handler jumps back here instead of
// letting the process end, so every encoding is tried in one process (a
// fork for each would be slow under valgrind).
sigjmp_buf aborted;

void backFromAbort(int) { siglongjmp(aborted, 1); }

bool returns(const std::function<void()> &read) {
  struct sigaction action = {}, previous;
  action.sa_handler = backFromAbort;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, &previous);
  volatile bool returned = false;
  if (sigsetjmp(aborted, 1) == 0) {
    read();
    returned = true;
  }
  sigaction(SIGABRT, &previous, nullptr);
  return returned;
}

volatile uintptr_t sink;

// A zero value: it stays zero under pcrel and indirect alike, so no read
// goes through the fixture's bytes to memory elsewhere.
alignas(16) const uint8_t kZeros[16] = {};

TEST(EncodingPredicates, SupportedEncodingIsWhatThePointerReaderTakes) {
  for (unsigned e = 0; e < 256; ++e) {
    const uint8_t encoding = static_cast<uint8_t>(e);
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << e);
    const bool read = returns([encoding] {
      const uint8_t *cursor = kZeros;
      sink = ormix::readEncodedPointer(&cursor, encoding);
    });
    EXPECT_EQ(ormix::isSupportedEncoding(encoding), read);
  }
}

TEST(EncodingPredicates, FixedSizeIsWhatTheSizeReaderTakes) {
  for (unsigned e = 0; e < 256; ++e) {
    const uint8_t encoding = static_cast<uint8_t>(e);
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << e);
    const bool read = returns([encoding] { sink = ormix::getEncodingSize(encoding); });
    EXPECT_EQ(ormix::hasFixedSize(encoding), read);
  }
}

} // namespace
