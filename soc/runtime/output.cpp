// output.cpp - the waiting writer (output.h).
//
// The bytes go to the stream's descriptor with write(2) and writev(2),
// never through stdio: glibc's fflush and printf give up on a descriptor
// that refuses with EAGAIN (a non-blocking pipe whose reader is slow),
// throw away what they did not write and set errno.  So what stdio holds
// for the stream is written out here too, with the same writer, and the
// stream is then emptied; the descriptor's flags are never changed, since
// its file description may be shared with other processes.
//
// Where the held bytes are: stdio keeps a narrow stream's pending output
// contiguous, ending at the write pointer, and __fpending (stdio_ext.h)
// says how many there are.  The write pointer, _IO_write_ptr, is a field of
// the public FILE structure that the putc_unlocked macro of glibc's own
// header writes through in compiled programs, so its place is part of
// glibc's ABI; __fpurge (stdio_ext.h) then empties the buffer the way
// stdio itself does after a write.  A wide-oriented stream holds wide
// characters that only stdio can convert: it is flushed by stdio.
#include "output.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>

// The unit tests build a copy of the writer whose system calls go to a
// kernel of theirs, which interrupts calls, takes part of a write, refuses
// with EAGAIN and counts the calls.
#ifdef ORMIX_TRACE_TEST_KERNEL
extern "C" ssize_t ormix_test_write(int fd, const void *data, size_t size);
extern "C" ssize_t ormix_test_writev(int fd, const iovec *iov, int count);
extern "C" int ormix_test_poll(pollfd *fds, nfds_t count, int timeout);
#define ORMIX_WRITE ormix_test_write
#define ORMIX_WRITEV ormix_test_writev
#define ORMIX_POLL ormix_test_poll
#else
#define ORMIX_WRITE write
#define ORMIX_WRITEV writev
#define ORMIX_POLL poll
#endif

namespace ormix {
namespace {

// Waits until fd takes bytes again; false if it cannot be waited for.
bool waitWritable(int fd) {
  pollfd writable = {fd, POLLOUT, 0};
  for (;;) {
    if (ORMIX_POLL(&writable, 1, -1) >= 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// The pieces, in order, whole: one write(2) for one piece, one writev(2)
// for several.  The kernel may take less than all (a signal, a full pipe);
// the rest then follows at once.  A call that is interrupted is made again;
// a non-blocking descriptor that is full (the parent may have set
// O_NONBLOCK on the pipe it handed down) is waited for.  A failing
// descriptor loses the rest, and so does one that takes nothing without
// saying why.
void writeWhole(int fd, iovec *iov, int count) {
  while (count > 0) {
    const ssize_t written = count == 1 ? ORMIX_WRITE(fd, iov->iov_base, iov->iov_len)
                                       : ORMIX_WRITEV(fd, iov, count);
    if (written < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(fd)))
        continue;
      break;
    }
    if (written == 0)
      break;
    size_t done = static_cast<size_t>(written);
    while (count > 0 && done >= iov->iov_len) {
      done -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char *>(iov->iov_base) + done;
      iov->iov_len -= done;
    }
  }
}

// What stdio holds for the stream, written out on fd; the stream is empty
// afterwards, whether or not the descriptor took it (as after fflush).
void drainStream(std::FILE *stream, int fd) {
  if (std::fwide(stream, 0) > 0) {
    fflush_unlocked(stream);
    return;
  }
  const size_t pending = __fpending(stream);
  if (pending == 0)
    return;
  iovec held = {stream->_IO_write_ptr - pending, pending};
  writeWhole(fd, &held, 1);
  __fpurge(stream);
}

} // namespace

void writeAfterStream(std::FILE *stream, iovec *iov, int count) {
  const int savedErrno = errno;
  const int fd = fileno(stream);
  if (fd >= 0 && __fpending(stream) == 0) {
    // The common case, an unbuffered or empty stream: the line alone, and
    // no lock taken.
    writeWhole(fd, iov, count);
  } else {
    flockfile(stream);
    if (fd < 0) {
      for (int i = 0; i < count; ++i)
        fwrite_unlocked(iov[i].iov_base, 1, iov[i].iov_len, stream);
    } else {
      drainStream(stream, fd);
      writeWhole(fd, iov, count);
    }
    funlockfile(stream);
  }
  errno = savedErrno;
}

void flushStream(std::FILE *stream) {
  const int savedErrno = errno;
  flockfile(stream);
  const int fd = fileno(stream);
  if (fd < 0)
    fflush_unlocked(stream);
  else
    drainStream(stream, fd);
  funlockfile(stream);
  errno = savedErrno;
}

} // namespace ormix
