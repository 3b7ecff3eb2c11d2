#!/usr/bin/env python3
"""stack-probes.py [--some] DISASSEMBLY

Reads `llvm-objdump -d --no-show-raw-insn` output of x86-64 code and checks
that every frame larger than a page is allocated a page at a time, each page
touched as it is taken (stack clash protection): the stack pointer never
moves down by more than 4096 bytes in one instruction, and each 4096-byte
step is followed by a probe, `orq $0, (%rsp)`, either written once per page
or in a loop that runs to the frame's end (`leaq -N(%rsp), %r11`).

Prints one line per function with such a frame: its name and its pages.
Fails on an unprobed step, naming the function; with --some, also when no
function has a frame larger than a page, as a check that finds nothing to
check proves nothing.
"""
import re
import sys

FUNCTION = re.compile(r'^[0-9a-f]+ <(.+)>:$')
INSTRUCTION = re.compile(r'^\s*[0-9a-f]+:\s+(\S+)\s*(.*?)\s*(?:#.*)?$')
SUB_RSP = re.compile(r'^\$(\d+), %rsp$')
LOOP_END = re.compile(r'^-(\d+)\(%rsp\), %r11$')
PAGE = 4096


def functions(lines):
    name, body = None, []
    for line in lines:
        m = FUNCTION.match(line)
        if m:
            if name:
                yield name, body
            name, body = m.group(1), []
            continue
        m = INSTRUCTION.match(line)
        if m and name:
            body.append((m.group(1), m.group(2)))
    if name:
        yield name, body


def check(name, body):
    """(pages, problem) of one function's code."""
    pages, problem = 0, None
    for i, (op, args) in enumerate(body):
        m = LOOP_END.match(args) if op == 'leaq' else None
        if m:
            pages += int(m.group(1)) // PAGE
            continue
        m = SUB_RSP.match(args) if op == 'subq' else None
        if not m:
            continue
        size = int(m.group(1))
        if size > PAGE:
            problem = 'moves the stack pointer down by %d bytes at once' % size
        elif size == PAGE:
            following = body[i + 1] if i + 1 < len(body) else ('', '')
            if following != ('orq', '$0, (%rsp)'):
                problem = 'takes a page without touching it'
            elif not (i >= 1 and body[i - 1][0] == 'leaq' and LOOP_END.match(body[i - 1][1])):
                pages += 1
    return pages, problem


def main():
    args = sys.argv[1:]
    some = args[:1] == ['--some']
    if some:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    with open(args[0]) as f:
        lines = f.read().splitlines()
    large, failed = 0, False
    for name, body in functions(lines):
        pages, problem = check(name, body)
        if problem:
            print('%s: %s' % (name, problem))
            failed = True
        elif pages:
            large += 1
            print('%s: %d pages, each probed' % (name, pages))
    if some and large == 0 and not failed:
        print('no frame larger than a page')
        failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
