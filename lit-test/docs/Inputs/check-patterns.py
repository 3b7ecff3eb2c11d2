#!/usr/bin/env python3
"""check-patterns.py GUIDE STREAM FILE

Checks the ready-made FileCheck patterns of a guide against real output.
The code block after the line `<!-- patterns: STREAM -->` holds one pattern
per line; each must match, with --match-full-lines, some line of FILE.  A
pattern that uses a capture defined elsewhere ([[OBJ]], [[#CLASSINFO]]) is
checked with that use widened to any hex number, so that each line stands
alone.  Prints one line per pattern and fails if any matches nothing.
"""
import os
import re
import subprocess
import sys
import tempfile


def patterns(guide, stream):
    lines = open(guide).read().split('\n')
    start = lines.index('<!-- patterns: %s -->' % stream) + 2
    end = lines.index('```', start)
    return [line for line in lines[start:end] if line]


def standalone(pattern):
    pattern = re.sub(r'\[\[[A-Z_]+\]\]', '{{0x[0-9a-f]+}}', pattern)
    return re.sub(r'\[\[#(%x,)?[A-Z_]+([+-][0-9]+)?\]\]', '{{[0-9a-f]+}}', pattern)


def main():
    guide, stream, output = sys.argv[1:4]
    ok = True
    for pattern in patterns(guide, stream):
        with tempfile.NamedTemporaryFile('w', suffix='.check', delete=False) as f:
            f.write('CHECK: %s\n' % standalone(pattern))
        with open(output) as text:
            result = subprocess.run(['FileCheck', f.name, '--match-full-lines'],
                                    stdin=text, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        os.unlink(f.name)
        if result.returncode == 0:
            print('matches: %s' % pattern)
        else:
            print('matches nothing: %s' % pattern)
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
