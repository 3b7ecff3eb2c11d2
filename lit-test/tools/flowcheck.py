#!/usr/bin/env python3
"""flowcheck.py: ormix-trace stays silent on right programs.

    flowcheck.py --ormix-trace TOOL [--clang CLANG] [--llc LLC] [--libdir DIR]
                 [--target ARCH] [--target-flags FLAGS] [--emulator COMMAND]
                 [--seed S] [--count N] [--opts O0,O2] [--jobs J] --out DIR
                 [--tally]

Generates N programs with flowgen.py (seed S), builds each at every OPT with
the layout the generator picked, and for each build, in a process pool:

  1. runs the program and compares its stdout and exit status with the
     generator's model (a mismatch is a fault of the library or of the
     generator, and says nothing about the tool);
  2. `ormix-trace check PROG` must exit 0 and print only its count line;
  3. `ormix-trace lsda --check PROG` must exit 0 and print only its count;
  4. `ormix-trace -- PROG` must print no warning, and pass the program's
     stdout and exit status through.

CLANG and DIR default to $ORMIX_CLANG and $ORMIX_LIBDIR (lit sets them),
LLC to the llc in PATH.  A cross build's programs (lit's $ORMIX_TARGET_TRIPLE,
$ORMIX_TARGET_CFLAGS and $ORMIX_EMULATOR, or --target, --target-flags and
--emulator) get the target's layouts (flowgen.TARGET_LAYOUTS), are built
with its driver flags and run through its emulator; TOOL is then the
host's ormix-trace, which reads the target's programs and runs them
through the emulator itself.  Every shape of flowgen.SHAPES and every layout of the
target must occur among the N programs, or the run fails: a generator that
stopped drawing one would make the silence prove less.

Prints one line per failed build (the build, what failed, the first lines
of it) and a summary: how many builds each finding kind, unusable-table
reason and warning flagged (--details FILE: every result, as JSON lines).
Exits 1 if any build failed.  With --tally it
exits 0 whatever the tool said (for counting, on an older tool), but still
1 on a model mismatch or a build that fails.
"""
import argparse
import collections
import json
import multiprocessing
import os
import re
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flowgen  # noqa: E402

# Finding kinds, by their text, for the summary only.
KINDS = [
    ('check: personality without landing pad', re.compile(r'names __ormix_personality but')),
    ('check: type name local to its module', re.compile(r'names a type (local to|that .* does not export)')),
    ('check: type name defined twice', re.compile(r'not as one definition|defined twice|more than once')),
    ('check: C library name', re.compile(r'calls in libc|uses in libc')),
    ('lsda: landing pad outside the function', re.compile(r'landing pad .* (lies outside|outside) the function')),
    ('lsda: call-site records', re.compile(r'call site .*(overlaps|not sorted|runs past)')),
    ('lsda: action outside the table', re.compile(r'action .* outside the table')),
    ('warning: left in a landing pad', re.compile(r'was left in a landing pad')),
    ('warning: two types', re.compile(r'two types are named')),
]


def kind_of(line, where):
    for name, rx in KINDS:
        if rx.search(line):
            return name
    return where + ': other'


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def lines(data):
    return data.decode('utf-8', 'replace').splitlines()


def same_run(a, b):
    """The same stdout but for the report's addresses, which differ
    between runs of a position-independent program."""
    def plain(out):
        return [re.sub(r'0x[0-9a-f]+', '0x?', l) if l.startswith('at ') else l for l in lines(out)]
    return plain(a) == plain(b)


def model_problem(expect, out, status):
    got = lines(out)
    want = expect['stdout']
    if got[:len(want)] != want:
        return 'stdout differs from the model: want %r, got %r' % (want, got)
    rest = got[len(want):]
    if expect['uncaught']:
        if not rest or rest[0] != expect['uncaught'] or not all(l.startswith('at ') for l in rest[1:]):
            return 'report differs from the model: want %r, got %r' % (expect['uncaught'], rest)
    elif rest:
        return 'stdout has more than the model: %r' % rest
    if status != expect['exit']:
        return 'exit status %d, the model says %d' % (status, expect['exit'])
    return None


def check_build(job):
    args, base, opt = job
    with open(base + '.expect') as f:
        expect = json.load(f)
    prog = '%s.%s' % (base, opt)
    result = {'build': os.path.basename(prog), 'layout': expect['layout'], 'model': None,
              'findings': [], 'failed': []}
    for cmd in flowgen.build_commands(expect['layout'], opt, base + '.ll', prog, args.clang, args.llc,
                                      args.libdir, expect['link'], shlex.split(args.target_flags)):
        r = run(cmd)
        if r.returncode != 0:
            result['model'] = 'build failed: %s\n%s' % (' '.join(cmd), r.stderr.decode()[-2000:])
            return result
    r = run(shlex.split(args.emulator) + [prog])
    result['model'] = model_problem(expect, r.stdout, r.returncode)
    if result['model']:
        return result

    c = run([args.ormix_trace, 'check', prog])
    found = [l for l in lines(c.stdout) if not re.fullmatch(r'\d+ modules? checked, 0 findings', l)]
    if c.returncode != 0 or found or c.stderr:
        result['failed'].append('check')
        result['findings'] += [('check', l) for l in found + lines(c.stderr)
                               if not re.fullmatch(r'\d+ modules? checked, \d+ findings?', l)]
    t = run([args.ormix_trace, 'lsda', '--check', prog])
    found = [l for l in lines(t.stdout) if not re.fullmatch(r'\d+ exception tables?, 0 unusable', l)]
    if t.returncode != 0 or found or t.stderr:
        result['failed'].append('lsda --check')
        result['findings'] += [('lsda', l) for l in found + lines(t.stderr)
                               if not re.fullmatch(r'\d+ exception tables?, \d+ unusable', l)]
    w = run([args.ormix_trace, '--', prog])
    warned = [l for l in lines(w.stderr) if l.startswith('ormix-trace:')]
    if warned:
        result['failed'].append('warnings')
        result['findings'] += [('warning', l) for l in warned]
    if not same_run(w.stdout, r.stdout) or w.returncode != r.returncode:
        result['failed'].append('run')
        result['findings'].append(('run', 'under the tool: exit %d, stdout %s' % (
            w.returncode, 'the same' if same_run(w.stdout, r.stdout) else 'differs')))
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--ormix-trace', required=True)
    ap.add_argument('--clang', default=os.environ.get('ORMIX_CLANG', 'clang-14'))
    ap.add_argument('--llc', default='llc')
    ap.add_argument('--libdir', default=os.environ.get('ORMIX_LIBDIR'))
    triple = os.environ.get('ORMIX_TARGET_TRIPLE', '')
    ap.add_argument('--target', choices=sorted(flowgen.TARGET_LAYOUTS),
                    default='aarch64' if triple.startswith('aarch64') else 'x86_64')
    ap.add_argument('--target-flags', default=os.environ.get('ORMIX_TARGET_CFLAGS', ''))
    ap.add_argument('--emulator', default=os.environ.get('ORMIX_EMULATOR', ''))
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=200)
    ap.add_argument('--opts', default='O0,O2')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--out', required=True)
    ap.add_argument('--tally', action='store_true')
    ap.add_argument('--details', help='write every result here, one JSON object a line')
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    jobs = []
    for n in range(args.count):
        base = flowgen.write(args.seed, n, args.out, args.target)
        for opt in args.opts.split(','):
            jobs.append((args, base, opt))
    shapes, layouts = set(), set()
    for n in range(args.count):
        with open(os.path.join(args.out, '%03d.expect' % n)) as f:
            e = json.load(f)
        shapes.update(e['shapes'])
        layouts.add(e['layout'])
    missing = sorted(set(flowgen.SHAPES) - shapes) + sorted(set(flowgen.TARGET_LAYOUTS[args.target]) - layouts)
    if missing:
        print('flowcheck: no program of the %d has %s' % (args.count, ', '.join(missing)))
        return 1
    with multiprocessing.Pool(args.jobs) as pool:
        results = pool.map(check_build, jobs, chunksize=1)

    if args.details:
        with open(args.details, 'w') as f:
            for r in results:
                f.write(json.dumps(r) + '\n')
    mismatches = [r for r in results if r['model']]
    flagged = [r for r in results if not r['model'] and r['failed']]
    by_kind = collections.defaultdict(set)
    lines_by_kind = collections.Counter()
    for r in results:
        for where, line in r['findings']:
            k = kind_of(line, where)
            by_kind[k].add(r['build'])
            lines_by_kind[k] += 1
    for r in mismatches:
        print('%s (%s): %s' % (r['build'], r['layout'], r['model']))
    for r in flagged:
        print('%s (%s): %s' % (r['build'], r['layout'], ', '.join(r['failed'])))
        for where, line in r['findings'][:4]:
            print('    ' + line)
    print('flowcheck: %d programs, %d builds: %d differ from the model, %d flagged by the tool'
          % (args.count, len(results), len(mismatches), len(flagged)))
    for k in sorted(by_kind):
        print('flowcheck:   %s: %d builds, %d lines' % (k, len(by_kind[k]), lines_by_kind[k]))
    if mismatches:
        return 1
    return 0 if args.tally or not flagged else 1


if __name__ == '__main__':
    sys.exit(main())
