#!/usr/bin/env python3
"""expect.py [--valgrind VALGRIND] [--preload LIB] (--exit N | --signal NAME)
          PROGRAM [ARGS...]

Runs PROGRAM with this process's standard streams and succeeds only if it
ends the expected way: exit status N, or death by signal NAME (SIGABRT).
With --valgrind the program runs under memcheck, and any memory error or
definite leak fails the run, whatever the status.  With --preload the
program runs with LIB in LD_PRELOAD (another unwinder, say), ahead of
whatever the environment preloads already (in an emulated run, in the
guest's LD_PRELOAD only, through qemu-user).  Core dumps are off, and no
file the program writes may grow past 64 MiB: a program whose unwinding
went into a loop, tracing every turn into a file, dies of SIGXFSZ instead
of filling the disk.
"""
import argparse
import os
import re
import resource
import shlex
import shutil
import stat
import signal
import subprocess
import sys
import tempfile


FILE_LIMIT = 64 << 20


def describe(code):
    if code < 0:
        return 'signal ' + signal.Signals(-code).name
    return 'exit status %d' % code


# qemu-user reports a guest killed by a signal on the guest's own stderr
# ("core dumped" even with core dumps off); that line is the emulator's, not
# the program's, and is taken off the end of a stderr file.
EMULATOR_LINE = re.compile(rb'qemu: uncaught target signal \d+ \([^)]*\) - core dumped\n\Z')


def drop_emulator_line():
    try:
        st = os.fstat(2)
    except OSError:
        return
    if not stat.S_ISREG(st.st_mode):
        return
    with open('/proc/self/fd/2', 'rb') as f:
        start = max(0, st.st_size - 200)
        f.seek(start)
        tail = f.read()
    found = EMULATOR_LINE.search(tail)
    if found:
        os.ftruncate(2, start + found.start())


HOST_MACHINES = {'x86_64': 62, 'aarch64': 183}


def host_program(name):
    """True if NAME (searched on PATH) is an ELF program of this host's machine."""
    path = name if '/' in name else shutil.which(name)
    try:
        with open(path, 'rb') as f:
            header = f.read(20)
    except (OSError, TypeError):
        return False
    return (len(header) == 20 and header[:4] == b'\x7fELF' and
            int.from_bytes(header[18:20], 'little') == HOST_MACHINES.get(os.uname().machine))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--valgrind')
    parser.add_argument('--preload')
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument('--exit', type=int)
    group.add_argument('--signal')
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error('no program to run')

    expected = args.exit if args.signal is None else -signal.Signals[args.signal].value
    command = args.command
    # A cross build's program runs through the target's emulator (lit sets
    # ORMIX_EMULATOR: qemu-user with the target's root).
    # A program of this host (ormix-trace, which starts the target's
    # program through the emulator itself) runs as it is.
    emulator = shlex.split(os.environ.get('ORMIX_EMULATOR', ''))
    if host_program(command[0]):
        emulator = []
    command = emulator + command
    log = None
    if args.valgrind:
        fd, log = tempfile.mkstemp(suffix='.vg')
        os.close(fd)
        # Without --track-origins: it changes no verdict, only what a report
        # of an uninitialised value says of its origin, and costs the mode a
        # sixth of its time; ORMIX_VALGRIND_FLAGS=--track-origins=yes adds it.
        command = [args.valgrind, '--tool=memcheck', '--log-file=' + log,
                   '--leak-check=full', '--errors-for-leak-kinds=definite'] + \
            shlex.split(os.environ.get('ORMIX_VALGRIND_FLAGS', '')) + command

    def limits():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))

    env = None
    if args.preload:
        env = dict(os.environ)
        preload = ' '.join(filter(None, [args.preload, env.get('LD_PRELOAD')]))
        if os.environ.get('ORMIX_EMULATOR'):
            # The target's library is for the guest's loader only: a host
            # program (ormix-trace) would have its own loader refuse it on
            # stderr.  qemu-user sets QEMU_SET_ENV's variables in the
            # guest's environment, whether this script starts the emulator
            # or a host program that it runs starts it.
            if ',' in preload:
                raise SystemExit('expect.py: qemu-user cannot be given a preload with a comma: ' + preload)
            env.pop('LD_PRELOAD', None)
            env['QEMU_SET_ENV'] = ','.join(filter(None, [env.get('QEMU_SET_ENV'), 'LD_PRELOAD=' + preload]))
        else:
            env['LD_PRELOAD'] = preload

    code = subprocess.call(command, preexec_fn=limits, env=env)
    # (ormix-trace passes on the line of the qemu it started.)
    if os.environ.get('ORMIX_EMULATOR') and code < 0:
        drop_emulator_line()
    ok = True
    if log is not None:
        with open(log) as f:
            text = f.read()
        os.unlink(log)
        # A program that forks (a death test) leaves one summary per process.
        summaries = re.findall(r'ERROR SUMMARY: (\d+) errors', text)
        if not summaries or any(n != '0' for n in summaries):
            sys.stderr.write('expect.py: valgrind reported errors:\n' + text)
            ok = False
    if code != expected:
        sys.stderr.write('expect.py: expected %s, got %s\n' % (describe(expected), describe(code)))
        ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
