#!/usr/bin/env python3
"""on-terminal.py [--status-line] PROGRAM [ARGS...]

Runs PROGRAM with its stdout and stderr on a pseudo-terminal, as a user at
a terminal runs it, and prints what the terminal shows: the two streams in
the order the program wrote them (stdout line-buffered, stderr unbuffered),
with the terminal's CR LF line ends back to LF.  With --status-line it then
prints "-- exit status: N", as scripts/demo does, and exits with 0;
otherwise it exits with the program's status.
"""
import errno
import os
import subprocess
import sys


def main():
    args = sys.argv[1:]
    status_line = args[:1] == ['--status-line']
    if status_line:
        args = args[1:]
    master, slave = os.openpty()
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
    os.close(slave)
    shown = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:  # EIO: the last writer has gone
                raise
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    # As a shell reports it: 128 + N for death by signal N.
    status = proc.wait()
    status = status if status >= 0 else 128 - status
    out = sys.stdout.buffer
    out.write(bytes(shown).replace(b'\r\n', b'\n'))
    if status_line:
        out.write(b'-- exit status: %d\n' % status)
        status = 0
    out.flush()
    return status


if __name__ == '__main__':
    sys.exit(main())
