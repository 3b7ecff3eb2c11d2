#!/usr/bin/env python3
"""loader-agrees.py LABEL STUB TOOL PROGRAM

Which libormix_support.so.0 the dynamic loader loads for PROGRAM, and which
one `TOOL check PROGRAM` reads, side by side: the loader's choice is the
reference.  The loader's is read from its own account (LD_DEBUG=libs, the
file it initialises), compared byte for byte with STUB, a stand-in
(check-stub.ll) that calls puts; the tool's from its findings: the
program's own puts is a finding only when it reads the stand-in.  Either
may load nothing (a needed object not found).  Prints

    LABEL: the loader loads X, check reads Y

with X and Y each "the stand-in", "the library" or "nothing", and fails if
they differ.
"""
import os
import re
import shlex
import subprocess
import sys


def loaded(program, stub):
    # A cross build's program runs through its emulator (ORMIX_EMULATOR:
    # qemu-user -L ROOT), whose loader names the guest's paths: qemu opens
    # ROOT/PATH where that exists.
    emulator = shlex.split(os.environ.get('ORMIX_EMULATOR', ''))
    root = emulator[emulator.index('-L') + 1].encode() if '-L' in emulator else b''
    env = dict(os.environ, LD_DEBUG='libs')
    run = subprocess.run(emulator + [program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    paths = re.findall(rb'calling init: (\S*libormix_support\.so\.0)\n', run.stderr)
    if not paths:
        return 'nothing'
    path = paths[0]
    if root and os.path.exists(root + path):
        path = root + path
    with open(path, 'rb') as f, open(stub, 'rb') as s:
        return 'the stand-in' if f.read() == s.read() else 'the library'


def read(tool, program):
    run = subprocess.run([tool, 'check', program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = run.stdout.decode()
    if 'cannot find' in text:
        return 'nothing'
    return 'the stand-in' if re.search(r'^main: puts: defines puts', text, re.M) else 'the library'


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    label, stub, tool, program = sys.argv[1:]
    loader, check = loaded(program, stub), read(tool, program)
    print('%s: the loader loads %s, check reads %s' % (label, loader, check))
    return 0 if loader == check else 1


if __name__ == '__main__':
    sys.exit(main())
