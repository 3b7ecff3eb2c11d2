#!/usr/bin/env python3
"""bench.py --tool ORMIX_TRACE --libdir DIR --clang CLANG [--work DIR] [--repetitions N]

The ormix-trace benchmark (run it through `scripts/bench --tool`): wall-clock
medians of N repetitions, run in random order so that a load that comes and
goes on the machine falls on every kind alike, printed side by side.

1. Scaling.  gen-pads.py writes programs of 2,500 and 20,000 functions that
   all have landing pads (built with -O2 against the library in DIR); the
   table gives the time of `check`, `lsda`, `lsda --check` and of
   `ormix-trace -- PROG` (its start-up: the program's trace is 49 lines) at
   both sizes, and the ratio.  Linear cost gives 8, n log n about 10.
2. The run.  long-trace.ll raises 5,510 and 55,100 times (49 trace lines a
   raise: 270,000 and 2.7 million lines); the table gives its time with
   stderr on a pipe, alone and under `ormix-trace --` (whose stderr is then
   that pipe), their ratio, and the tool's peak resident memory (measured
   by peak-rss.c, which launches every command); then the same with stderr
   on /dev/null.  The pipe's reader is `cat` into /dev/null in both; stdout
   goes to /dev/null.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (2500, 20000)
RAISES = (5510, 55100)
LINES_PER_RAISE = 49
PEAK_RSS = PEAK_RSS_OUT = None  # the launcher (peak-rss.c) and the file it writes


def run(command, pipe_stderr=False):
    """Wall-clock seconds and peak RSS (KiB) of one run of command."""
    sink = subprocess.Popen(['cat'], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL) if pipe_stderr else None
    start = time.perf_counter()
    subprocess.run([PEAK_RSS, PEAK_RSS_OUT, *command], stdout=subprocess.DEVNULL,
                   stderr=sink.stdin if sink else subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if sink:
        sink.stdin.close()
        sink.wait()
    with open(PEAK_RSS_OUT) as f:
        return elapsed, int(f.read())


def measure(kinds, repetitions):
    """kinds: name -> (command, pipe_stderr).  Medians of time and RSS."""
    order = [name for name in kinds for _ in range(repetitions)]
    random.shuffle(order)
    times = {name: [] for name in kinds}
    memory = {name: [] for name in kinds}
    for name in order:
        command, pipe = kinds[name]
        seconds, rss = run(command, pipe)
        times[name].append(seconds)
        memory[name].append(rss)
    return ({n: statistics.median(v) for n, v in times.items()},
            {n: statistics.median(v) for n, v in memory.items()})


def build(clang, libdir, source, output, extra=()):
    subprocess.run([clang, '-O2', '-Wno-override-module', source, '-o', output, '-L' + libdir,
                    '-Wl,-rpath,' + libdir, '-lormix_support', *extra], check=True)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--libdir', required=True)
    parser.add_argument('--clang', required=True)
    parser.add_argument('--work')
    parser.add_argument('--repetitions', type=int, default=5)
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix='ormix-trace-bench.')
    os.makedirs(work, exist_ok=True)

    programs = {}
    for n in SIZES:
        source = os.path.join(work, 'pads-%d.ll' % n)
        subprocess.run([sys.executable, os.path.join(HERE, 'gen-pads.py'), str(n), source], check=True)
        programs[n] = os.path.join(work, 'pads-%d' % n)
        build(args.clang, args.libdir, source, programs[n])
    global PEAK_RSS, PEAK_RSS_OUT
    PEAK_RSS = os.path.join(work, 'peak-rss')
    PEAK_RSS_OUT = os.path.join(work, 'peak-rss.out')
    subprocess.run([args.clang, '-O2', os.path.join(HERE, 'peak-rss.c'), '-o', PEAK_RSS], check=True)
    long_trace = os.path.join(work, 'long-trace')
    build(args.clang, args.libdir, os.path.join(HERE, 'long-trace.ll'), long_trace)

    commands = {'check': ['check'], 'lsda': ['lsda'], 'lsda --check': ['lsda', '--check'], 'run start-up': ['--']}
    kinds = {}
    for n in SIZES:
        for name, words in commands.items():
            kinds[(name, n)] = ([args.tool, *words, programs[n]], False)
    times, _ = measure(kinds, args.repetitions)
    print('ormix-trace on programs of N functions with landing pads (median of %d, seconds)' % args.repetitions)
    print()
    print('%-14s %10s %10s %7s' % ('', 'N=%d' % SIZES[0], 'N=%d' % SIZES[1], 'ratio'))
    for name in commands:
        small, large = times[(name, SIZES[0])], times[(name, SIZES[1])]
        print('%-14s %10.3f %10.3f %7.1f' % (name, small, large, large / small))
    print()

    kinds = {}
    for raises in RAISES:
        for sink, pipe in (('pipe', True), ('/dev/null', False)):
            kinds[('alone', sink, raises)] = ([long_trace, str(raises)], pipe)
            kinds[('tool', sink, raises)] = ([args.tool, '--', long_trace, str(raises)], pipe)
    times, memory = measure(kinds, args.repetitions)
    print('A long trace (median of %d)' % args.repetitions)
    print()
    print('%-10s %12s %12s %12s %7s %14s' % ('stderr', 'trace lines', 'alone (s)', 'tool (s)', 'ratio',
                                           'tool RSS (KiB)'))
    for sink in ('pipe', '/dev/null'):
        for raises in RAISES:
            alone, tool = times[('alone', sink, raises)], times[('tool', sink, raises)]
            print('%-10s %12d %12.3f %12.3f %7.2f %14d' % (sink, raises * LINES_PER_RAISE, alone, tool,
                                                         tool / alone, memory[('tool', sink, raises)]))
    memory = {raises: memory[('tool', 'pipe', raises)] for raises in RAISES}
    grown = memory[RAISES[1]] - memory[RAISES[0]]
    print()
    print('the tool\'s peak RSS at %d lines minus at %d (pipe): %d KiB' % (RAISES[1] * LINES_PER_RAISE,
                                                                 RAISES[0] * LINES_PER_RAISE, grown))


if __name__ == '__main__':
    main()
