#!/usr/bin/env python3
"""check-guide.py --root ROOT [--every DIR]... [--output NAME=FILE]... GUIDE...
   check-guide.py --extract NAME GUIDE...

Checks that the guides (and the README) show what they claim to show.  A
marker line names what the fenced code block right after it is:

  <!-- file: PATH -->      the text of the file ROOT/PATH, byte for byte.
  <!-- output: NAME -->    a sample of output NAME, which the test that
                           calls this produced from a real run and names
                           with --output NAME=FILE.  The sample stands for
                           the whole output: each of its lines matches one
                           line of FILE in order, where `…` matches any text
                           within a line, and a line that is `…` alone
                           matches any number of lines (none too).  With
                           any --output given, every output marker must
                           have one, and every NAME given must be shown.
  <!-- commands: NAME -->  commands a test runs: --extract NAME prints the
                           block's text, and nothing else.

With --every DIR, every file in ROOT/DIR must be shown in one of the guides.
Prints one line per block checked and fails on any difference, saying where.
"""
import argparse
import difflib
import os
import re
import sys

MARKER = re.compile(r'^( *)<!-- (file|output|commands): (\S+) -->$')
ELLIPSIS = '\u2026'


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def blocks(guide):
    """(kind, name, text, line number) for each marked block of the guide;
    text is None where the marker has no code block after it.  A marker
    indented (in a list item) marks a block of the same indent, whose text
    is taken without it."""
    lines = read(guide).split('\n')
    i = 0
    while i < len(lines):
        m = MARKER.match(lines[i])
        i += 1
        if not m:
            continue
        indent, kind, name = m.groups()
        if i >= len(lines) or not lines[i].startswith(indent + '```'):
            yield kind, name, None, i
            continue
        fence = indent + re.match(r'^`+', lines[i][len(indent):]).group(0)
        start = i + 1
        end = start
        while end < len(lines) and lines[end] != fence:
            end += 1
        if end == len(lines):
            yield kind, name, None, i
            return
        text = [line[len(indent):] if line.startswith(indent) else line for line in lines[start:end]]
        yield kind, name, '\n'.join(text) + '\n', start + 1
        i = end + 1


def line_pattern(line):
    return re.compile('.*'.join(re.escape(part) for part in line.split(ELLIPSIS)))


def match_sample(sample, output):
    """None if the sample matches the whole output, else a message."""
    # The output positions that the sample's lines so far can end at.
    states = {0}
    for number, line in enumerate(sample):
        if line == ELLIPSIS:
            states = set(range(min(states), len(output) + 1))
            continue
        pattern = line_pattern(line)
        matched = {j + 1 for j in states if j < len(output) and pattern.fullmatch(output[j])}
        if not matched:
            at = min(states)
            if len(states) == 1 and at < len(output):
                seen = 'output line %d: %s' % (at + 1, output[at])
            elif len(states) == 1:
                seen = 'the output has ended'
            else:
                seen = 'no output line from %d on matches' % (at + 1)
            return 'sample line %d: %s\n  %s' % (number + 1, line, seen)
        states = matched
    if len(output) not in states:
        at = max(states)
        return 'the output goes on after the sample, at output line %d: %s' % (at + 1, output[at])
    return None


def extract(name, guides):
    found = [text for guide in guides for kind, block, text, _ in blocks(guide)
             if kind == 'commands' and block == name and text is not None]
    if len(found) != 1:
        print('%d blocks of commands named %s' % (len(found), name), file=sys.stderr)
        return 1
    sys.stdout.write(found[0])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root')
    parser.add_argument('--every', action='append', default=[])
    parser.add_argument('--output', action='append', default=[], metavar='NAME=FILE')
    parser.add_argument('--extract', metavar='NAME')
    parser.add_argument('guides', nargs='+')
    args = parser.parse_args()
    if args.extract:
        return extract(args.extract, args.guides)
    if not args.root:
        parser.error('--root is required')
    outputs = dict(item.split('=', 1) for item in args.output)

    ok = True
    shown = set()
    sampled = set()
    for guide in args.guides:
        for kind, name, text, line in blocks(guide):
            if text is None:
                print('%s:%d: no code block after the marker of %s' % (guide, line, name))
                ok = False
                continue
            if kind == 'output':
                if not outputs:
                    continue
                sampled.add(name)
                if name not in outputs:
                    print('%s:%d: no output named %s was given' % (guide, line, name))
                    ok = False
                    continue
                problem = match_sample(text.split('\n')[:-1], read(outputs[name]).split('\n')[:-1])
                if problem is None:
                    print('sample: %s' % name)
                    continue
                ok = False
                print('%s:%d: the sample differs from output %s (%s):\n  %s'
                      % (guide, line, name, outputs[name], problem))
                continue
            if kind != 'file':
                continue
            shown.add(os.path.normpath(name))
            full = os.path.join(args.root, name)
            if not os.path.isfile(full):
                print('%s:%d: %s does not exist' % (guide, line, name))
                ok = False
                continue
            actual = read(full)
            if text == actual:
                print('shown: %s' % name)
                continue
            ok = False
            print('%s:%d: the block differs from %s:' % (guide, line, name))
            sys.stdout.writelines(difflib.unified_diff(
                actual.splitlines(True), text.splitlines(True), name, guide))
    for name in sorted(set(outputs) - sampled):
        print('output %s is shown in no guide' % name)
        ok = False
    for folder in args.every:
        for name in sorted(os.listdir(os.path.join(args.root, folder))):
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(os.path.join(args.root, path)) and path not in shown:
                print('not shown in any guide: %s' % path)
                ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
