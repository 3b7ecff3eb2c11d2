#!/usr/bin/env python3
"""gdb-remote.py [--preload LIB] SYSROOT LIBDIR PROGRAM -- GDB-ARGS...

Debugs a cross build's PROGRAM the way a user on an x86-64 host does:
qemu-user runs it with its gdb stub listening on a free TCP port
(qemu-aarch64-static -L SYSROOT -g PORT), and gdb-multiarch attaches with
`target remote`, the target's libraries taken from SYSROOT and this build's
library from LIBDIR (whose gdb script gdb may auto-load).  GDB-ARGS go to
gdb after those settings (-ex commands, say).  gdb's output goes to stdout;
the program's stdout and stderr to PROGRAM.out and PROGRAM.err.  Exits with
gdb's status.  With --preload the program runs with LIB (the target's LLVM
libunwind, say) in its LD_PRELOAD, given to the guest alone, and gdb reads
LIB's symbols from its own folder.

The port is one the kernel hands out free (bind to port 0) and is then
closed; should another process take it before qemu does, qemu fails to
listen, and the next free port is tried.
"""
import os
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def main():
    argv = sys.argv[1:]
    guest_env, search = [], []
    if argv[:1] == ['--preload'] and len(argv) > 1:
        guest_env = ['-E', 'LD_PRELOAD=' + argv[1]]
        search = [os.path.dirname(argv[1])]
        argv = argv[2:]
    if len(argv) < 4 or argv[3] != '--':
        raise SystemExit('usage: gdb-remote.py [--preload LIB] SYSROOT LIBDIR PROGRAM -- GDB-ARGS...')
    sysroot, libdir, program = argv[:3]
    gdb_args = argv[4:]
    for _ in range(5):
        port = free_port()
        with open(program + '.out', 'w') as out, open(program + '.err', 'w') as err:
            qemu = subprocess.Popen(['qemu-aarch64-static', '-L', sysroot, '-g', str(port)] + guest_env + [program],
                                    stdout=out, stderr=err)
        # qemu listens before the guest runs; a probing connection would
        # take gdb's place, so the listening socket is looked for in /proc.
        deadline = time.time() + 10
        while time.time() < deadline and qemu.poll() is None and not bound(port):
            time.sleep(0.05)
        if qemu.poll() is None:
            break
    else:
        raise SystemExit('gdb-remote.py: qemu did not listen on a free port')
    command = ['gdb-multiarch', '-nx', '-batch', '-iex', 'set debuginfod enabled off',
               '-iex', 'add-auto-load-safe-path ' + libdir,
               '-ex', 'set sysroot ' + sysroot, '-ex', 'set solib-search-path ' + ':'.join([libdir] + search),
               '-ex', 'target remote 127.0.0.1:%d' % port] + gdb_args + [program]
    status = subprocess.call(command, stderr=subprocess.STDOUT)
    try:
        qemu.wait(timeout=30)
    except subprocess.TimeoutExpired:
        qemu.kill()
        qemu.wait()
    return status


def bound(port):
    """Whether some socket listens on 127.0.0.1 or any address at PORT."""
    try:
        with open('/proc/net/tcp') as f:
            for line in f.read().splitlines()[1:]:
                fields = line.split()
                local, state = fields[1], fields[3]
                if state == '0A' and int(local.split(':')[1], 16) == port:
                    return True
    except OSError:
        pass
    return False


if __name__ == '__main__':
    sys.exit(main())
