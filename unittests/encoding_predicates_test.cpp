// The predicates of encoded_value.h that tools ask before reading a table
// say exactly which encodings the readers take: for every byte, the reader
// returns when the predicate says yes and aborts when it says no.
#include "encoded_value.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Runs `read` in a child process: true if it returned, false if it aborted.
bool returns(const std::function<void()> &read) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    read();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
  return false;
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
