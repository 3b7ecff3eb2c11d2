#!/usr/bin/env python3
"""closed-pipe.py [--stdout] COMMAND [ARGS...]

Runs COMMAND with its stderr (with --stdout: its stdout) on a pipe whose reader is gone before it
starts: every write there fails (EPIPE, or SIGPIPE where the program does
not ignore it).  Exits with COMMAND's status.
"""
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    stream = 'stderr'
    if sys.argv[1] == '--stdout':
        stream = 'stdout'
        del sys.argv[1]
    read_end, write_end = os.pipe()
    os.close(read_end)
    child = subprocess.Popen(sys.argv[1:], **{stream: write_end})
    os.close(write_end)
    return child.wait()


if __name__ == '__main__':
    sys.exit(main())
