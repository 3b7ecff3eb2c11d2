#!/usr/bin/env python3
"""slow-reader.py [--stdout] OUTPUT COMMAND [ARGS...]

Runs COMMAND with its stderr (with --stdout: its stdout) on a pipe that is non-blocking on the
writer's side (O_NONBLOCK, as some parents set it on the pipe they hand
down) and holds one page, and drains the pipe slowly into OUTPUT, a few
hundred bytes at a time with a pause between reads, so that the writer
keeps finding it full.  Exits with COMMAND's status.
"""
import fcntl
import os
import subprocess
import sys
import time

F_SETPIPE_SZ = 1031  # Linux, <fcntl.h>
CHUNK = 700          # bytes a read: lines end at any place in a read
PAUSE = 0.0002       # seconds between reads


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    stream = 'stderr'
    if sys.argv[1] == '--stdout':
        stream = 'stdout'
        del sys.argv[1]
    output, command = sys.argv[1], sys.argv[2:]
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
    fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
    child = subprocess.Popen(command, **{stream: write_end})
    os.close(write_end)
    with open(output, 'wb') as out:
        while True:
            data = os.read(read_end, CHUNK)
            if not data:
                break
            out.write(data)
            time.sleep(PAUSE)
    return child.wait()


if __name__ == '__main__':
    sys.exit(main())
