// output.h - the waiting writer: the library's own output (the trace on
// stderr, the uncaught-exception report on stdout) handed to the kernel
// whole, after whatever the program left in the stream's stdio buffer.
#ifndef ORMIX_OUTPUT_H
#define ORMIX_OUTPUT_H

#include <sys/uio.h>

#include <cstdio>

namespace ormix {

// The pieces on `stream`, in order and whole, after what stdio holds for it,
// which is written out first and then emptied from the stream, under the
// stream's lock (a caller whose several calls must stay together holds it
// across them, with flockfile).  A stream without a descriptor
// (fopencookie, open_memstream) gets the pieces through stdio.  A failing descriptor loses what was to go
// out, as with fprintf; errno is left as it was.  The pieces' iovecs are
// used up.
void writeAfterStream(std::FILE *stream, iovec *iov, int count);

// What stdio holds for `stream`, written out as writeAfterStream writes it,
// under the stream's lock; a stream without a descriptor is flushed by
// stdio.  errno is left as it was.
void flushStream(std::FILE *stream);

} // namespace ormix

#endif
