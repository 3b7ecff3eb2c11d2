#!/usr/bin/env python3
"""check-guide.py --root ROOT [--every DIR]... GUIDE...

Checks that the guides show the programs they copy exactly.  In a guide, a
line `<!-- file: PATH -->` (PATH relative to ROOT) must be followed by a
fenced code block whose text is byte for byte the text of that file.  With
--every DIR, every file in ROOT/DIR must be shown in one of the guides.
Prints one line per file shown and fails on any difference.
"""
import argparse
import difflib
import os
import re
import sys

MARKER = re.compile(r'^<!-- file: (\S+) -->$')


def blocks(guide):
    """(path, text, line number) for each marked block of the guide."""
    with open(guide) as f:
        lines = f.read().split('\n')
    i = 0
    while i < len(lines):
        m = MARKER.match(lines[i])
        i += 1
        if not m:
            continue
        if i >= len(lines) or not lines[i].startswith('```'):
            yield m.group(1), None, i
            continue
        fence = re.match(r'^`+', lines[i]).group(0)
        start = i + 1
        end = start
        while end < len(lines) and lines[end] != fence:
            end += 1
        if end == len(lines):
            yield m.group(1), None, i
            return
        yield m.group(1), '\n'.join(lines[start:end]) + '\n', start + 1
        i = end + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--every', action='append', default=[])
    parser.add_argument('guides', nargs='+')
    args = parser.parse_args()

    ok = True
    shown = set()
    for guide in args.guides:
        for path, text, line in blocks(guide):
            if text is None:
                print('%s:%d: no code block after the marker of %s' % (guide, line, path))
                ok = False
                continue
            shown.add(os.path.normpath(path))
            full = os.path.join(args.root, path)
            if not os.path.isfile(full):
                print('%s:%d: %s does not exist' % (guide, line, path))
                ok = False
                continue
            with open(full) as f:
                actual = f.read()
            if text == actual:
                print('shown: %s' % path)
                continue
            ok = False
            print('%s:%d: the block differs from %s:' % (guide, line, path))
            sys.stdout.writelines(difflib.unified_diff(
                actual.splitlines(True), text.splitlines(True), path, guide))
    for folder in args.every:
        for name in sorted(os.listdir(os.path.join(args.root, folder))):
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(os.path.join(args.root, path)) and path not in shown:
                print('not shown in any guide: %s' % path)
                ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
