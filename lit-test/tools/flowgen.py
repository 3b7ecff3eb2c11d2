#!/usr/bin/env python3
"""flowgen.py: random right exception-flow programs, with what each must print.

    flowgen.py [--seed S] [--count N] [--target ARCH] --out DIR [--first K]
    flowgen.py --build LAYOUT OPT SOURCE OUTPUT   (prints the build commands)

Writes DIR/NNN.ll (a whole LLVM 14 module, typed pointers, as a compiler of
the language emits it: docs/codegen.md) and DIR/NNN.expect (JSON) for
programs K .. K+N-1 of seed S; program NNN is the same for every run with the
same seed and target, whatever N is.  The target (x86_64, the default, or
aarch64) decides which layouts a program may get (TARGET_LAYOUTS below).
The .expect file holds:

    "stdout":   the lines the program prints, in order, without newlines;
    "uncaught": the report's first line ("Uncaught NAME: MESSAGE (P0, 0, 0)")
                when an exception leaves main, or null; the report's frame
                lines ("at ...") follow it, and the exit status is then 1;
    "exit":     the exit status (0 or 1);
    "layout":   how to build it (LAYOUTS below), with "-rdynamic" or not in
                "link"; build_commands() (or --build) turns a layout and an
                optimisation level (O0, O2) into commands;
    "shapes":   the constructs the program holds (SHAPES below).

Each program is a main and a handful of functions (an acyclic call graph)
whose bodies the generator draws from: prints; stores to @now; calls; raises
of a type with a payload filled on the stack; try/except with catch clauses
by type and bare `except:` (catch i8* null), dispatch in the pad by
comparing the payload's type, __ormix_reraise for a type no clause names;
try/finally as a cleanup pad (the pad ends with __ormix_reraise, or, when
its code may raise, copies the payload on entry and raises the copy);
nested tries; `raise` with no argument in a handler (__ormix_reraise, or the
copy when the handler calls anything first); `return` from a handler; and
exceptions that leave main (the uncaught-exception report, exit status 1).
The model (run_block) runs the same tree the way the language defines it:
one exception at a time, a raise in a finally replacing the exception the
finally was entered for.

The shapes that LLVM and compilers leave in right programs are drawn on
purpose: a call to a function that always raises before a try (LLVM deletes
the try's pad at -O2), a try around a function LLVM infers nounwind (the
same), functions that name the personality without an invoke, type names
private or internal to the one module (or linkonce_odr comdat), a finally
whose code raises a new exception caught by a handler of the same function
which returns, every code model, PIC and not, and basic-block sections.

No package beyond python3's own.
"""
import argparse
import json
import os
import random
import sys

TYPES = ['ConfigError', 'ValueError', 'KeyError', 'IOError', 'TimeoutError']

# name: (llc flags or None, driver flags); OPT is added to both.
LAYOUTS = {
    'pie':        (None, []),
    'nopic':      (None, ['-fno-pic', '-no-pie']),
    'medium':     (None, ['-mcmodel=medium']),
    'large':      (None, ['-mcmodel=large']),
    'abs':        (None, ['-fno-pic', '-mcmodel=large', '-no-pie']),
    'bbs-pic':    (['-basic-block-sections=all', '-relocation-model=pic'], []),
    'bbs-static': (['-basic-block-sections=all', '-relocation-model=static'], ['-no-pie']),
}

# The layouts each target has, in the order a program draws from.  AArch64
# has no medium and no PIE large code model (its large one is for static
# code only), and LLVM 14 cannot build basic-block sections for it.
TARGET_LAYOUTS = {
    'x86_64':  list(LAYOUTS),
    'aarch64': ['pie', 'nopic', 'abs'],
}

SHAPES = ['dead-pad-after-raise', 'nounwind-callee', 'personality-no-invoke',
          'local-type-names', 'replacing-raise-same-function', 'raise-in-cleanup',
          'reraise', 'catch-all', 'nested-try', 'return-from-handler', 'uncaught']


def build_commands(layout, opt, source, output, clang='clang-14', llc='llc',
                   libdir=None, link=(), target_flags=()):
    """The commands that build SOURCE into OUTPUT for LAYOUT at OPT ('O0',
    'O2'), linked against libormix_support in LIBDIR; TARGET_FLAGS are a
    cross build's driver flags (the module's own triple is x86-64's, which
    they override)."""
    llc_flags, cc_flags = LAYOUTS[layout]
    if target_flags:
        cc_flags = list(target_flags) + ['-Wno-override-module'] + cc_flags
    lib = ['-L' + libdir, '-Wl,-rpath,' + libdir] if libdir else []
    lib += ['-lormix_support']
    if llc_flags is None:
        return [[clang, '-' + opt, source, '-o', output] + cc_flags + list(link) + lib]
    asm = output + '.s'
    return [[llc, '-' + opt] + llc_flags + [source, '-o', asm],
            [clang, asm, '-o', output] + cc_flags + list(link) + lib]


# ---------------------------------------------------------------------------
# The program tree.  A statement is a tuple:
#   ('print', text)            puts(text)
#   ('tick', k)                now += k
#   ('call', index)            a call of function #index
#   ('raise', type, id)        raise TYPE("m<id>", p0=id)
#   ('try', body, clauses)     clauses: [(type or None, handler body)]
#   ('finally', body, fin)     try: body finally: fin
#   ('reraise',)               in a handler, its last statement
#   ('return',)                a block's last statement, outside any finally

class Program:
    def __init__(self, rng, number):
        self.rng = rng
        self.number = number
        self.next_id = 1
        self.next_text = 0
        self.functions = []   # [name, body, personality, noinline]
        self.shapes = set()

    def text(self, fn):
        self.next_text += 1
        return '%s: step %d' % (fn, self.next_text)

    def raise_stmt(self, types):
        i = self.next_id
        self.next_id += 1
        return ('raise', self.rng.choice(types), i)


def may_raise(block):
    for s in block:
        if s[0] in ('call', 'raise', 'reraise'):
            return True
        if s[0] == 'try' and (may_raise(s[1]) or any(may_raise(h) for _, h in s[2])):
            return True
        if s[0] == 'finally' and (may_raise(s[1]) or may_raise(s[2])):
            return True
    return False


def calls_anything(block):
    for s in block:
        if s[0] in ('call', 'raise'):
            return True
        if s[0] == 'try' and (calls_anything(s[1]) or any(calls_anything(h) for _, h in s[2])):
            return True
        if s[0] == 'finally' and (calls_anything(s[1]) or calls_anything(s[2])):
            return True
    return False


def has_try(block):
    for s in block:
        if s[0] in ('try', 'finally'):
            return True
    return False


def generate(seed, number, target='x86_64'):
    rng = random.Random('%d/%d' % (seed, number))
    p = Program(rng, number)
    types = rng.sample(TYPES, rng.randint(2, 4))
    nfun = rng.randint(3, 7)
    names = ['main'] + ['f%d' % i for i in range(1, nfun)]
    # Special functions: a thrower (always raises), a ticker (nounwind).
    thrower = nfun
    ticker = nfun + 1
    names += ['always_raises', 'tick_only']

    def callee(i):
        return rng.randint(i + 1, nfun - 1) if i + 1 < nfun else None

    def block(i, depth, in_finally, in_handler, budget):
        out = []
        n = rng.randint(1, budget)
        for _ in range(n):
            r = rng.random()
            fn = names[i]
            if r < 0.2:
                out.append(('print', p.text(fn)))
            elif r < 0.27:
                out.append(('tick', rng.randint(1, 9)))
            elif r < 0.45:
                c = callee(i)
                out.append(('call', c) if c is not None else ('print', p.text(fn)))
            elif r < 0.5:
                p.shapes.add('nounwind-callee')
                out.append(('try', [('call', ticker)], [(rng.choice(types), [('print', p.text(fn))])]))
            elif r < 0.55 and depth < 2:
                # A call that always raises, then a try LLVM can prove dead.
                p.shapes.add('dead-pad-after-raise')
                out.append(('call', thrower))
                out.append(('try', [('call', callee(i) if callee(i) else ticker)],
                            [(rng.choice(types), [('print', p.text(fn))])]))
                return out
            elif r < 0.75 and depth < 3:
                body = block(i, depth + 1, in_finally, False, 3)
                if not any(s[0] in ('call', 'raise') for s in body):
                    body.append(p.raise_stmt(types) if rng.random() < 0.5 else ('call', thrower))
                clauses = []
                for t in rng.sample(types, rng.randint(1, len(types))):
                    if rng.random() < 0.2:
                        break
                    clauses.append((t, handler(i, depth, in_finally)))
                if not clauses or rng.random() < 0.15:
                    p.shapes.add('catch-all')
                    clauses.append((None, handler(i, depth, in_finally)))
                if depth > 0:
                    p.shapes.add('nested-try')
                out.append(('try', body, clauses))
            elif r < 0.88 and depth < 3:
                body = block(i, depth + 1, True, False, 3)
                if not calls_anything(body):
                    body.append(('call', callee(i) or ticker))
                fin = block(i, depth + 1, True, False, 2)
                if calls_anything(fin):
                    p.shapes.add('raise-in-cleanup')
                out.append(('finally', body, fin))
            elif r < 0.93 and depth < 2 and not in_finally:
                out.append(replacing(i))
            else:
                out.append(p.raise_stmt(types))
                return out
        return out

    def handler(i, depth, in_finally):
        h = [('print', p.text(names[i]))] if rng.random() < 0.5 else []
        r = rng.random()
        if r < 0.25:
            if rng.random() < 0.5:
                c = callee(i)
                if c is not None:
                    h.append(('call', c))
            p.shapes.add('reraise')
            h.append(('reraise',))
        elif r < 0.35:
            h.append(p.raise_stmt(types))
        elif r < 0.5 and not in_finally:
            p.shapes.add('return-from-handler')
            h.append(('return',))
        elif r < 0.6 and depth < 2:
            h += block(i, depth + 1, in_finally, True, 2)
        return h

    def replacing(i):
        # try: (try: <raises X> finally: <raises Y>) except Y: ...; return
        p.shapes.add('replacing-raise-same-function')
        p.shapes.add('raise-in-cleanup')
        x, y = rng.choice(types), rng.choice(types)
        inner_raise = p.raise_stmt([x]) if rng.random() < 0.5 else ('call', thrower)
        fin_raise = p.raise_stmt([y])
        fin = [('print', p.text(names[i])), fin_raise]
        handler_body = [('print', p.text(names[i]))]
        if rng.random() < 0.6:
            handler_body.append(('return',))
        return ('try', [('finally', [inner_raise], fin)], [(y, handler_body)])

    bodies = {}
    for i in range(nfun - 1, -1, -1):
        bodies[i] = block(i, 0, False, False, 4)
    bodies[thrower] = [('print', 'always_raises: raising'), p.raise_stmt(types)]
    bodies[ticker] = [('tick', 1), ('tick', 2)]

    personality_everywhere = rng.random() < 0.3
    for i in range(nfun + 2):
        body = bodies[i]
        pers = has_try(body) or personality_everywhere or rng.random() < 0.25
        if pers and not has_try(body):
            p.shapes.add('personality-no-invoke')
        noinline = i != 0 and rng.random() < 0.5
        p.functions.append([names[i], body, pers, noinline])

    p.linkage = rng.choice(['odr', 'odr', 'private', 'internal'])
    if p.linkage != 'odr':
        p.shapes.add('local-type-names')
    p.types = types
    p.layout = rng.choice(TARGET_LAYOUTS[target])
    p.rdynamic = rng.random() < 0.5
    if p.layout.startswith('bbs'):
        # llc's assembly printer cannot split a function that names the
        # personality without a landing pad over several sections.
        for f in p.functions:
            if f[2] and not has_try(f[1]):
                f[2] = False
    return p


# ---------------------------------------------------------------------------
# The model.

class Raised(Exception):
    def __init__(self, type_, id_):
        self.type = type_
        self.id = id_


class Returned(Exception):
    pass


def run_block(p, block, out, caught=None):
    for s in block:
        k = s[0]
        if k == 'print':
            out.append(s[1])
        elif k == 'tick':
            pass
        elif k == 'call':
            run_function(p, s[1], out)
        elif k == 'raise':
            raise Raised(s[1], s[2])
        elif k == 'reraise':
            raise Raised(caught.type, caught.id)
        elif k == 'return':
            raise Returned()
        elif k == 'try':
            try:
                run_block(p, s[1], out, caught)
            except Raised as e:
                for t, h in s[2]:
                    if t is None or t == e.type:
                        out.append('%s: caught %s %d' % (p.current[-1], e.type, e.id))
                        run_block(p, h, out, e)
                        break
                else:
                    raise
        elif k == 'finally':
            try:
                run_block(p, s[1], out, caught)
            finally:
                run_block(p, s[2], out, caught)


def run_function(p, index, out):
    p.current.append(p.functions[index][0])
    try:
        run_block(p, p.functions[index][1], out)
    except Returned:
        pass
    finally:
        p.current.pop()


def expectation(p):
    out = []
    p.current = []
    try:
        run_function(p, 0, out)
        return out, None
    except Raised as e:
        return out, 'Uncaught %s: m%d (%d, 0, 0)' % (e.type, e.id, e.id)


# ---------------------------------------------------------------------------
# The IR.

HEADER = '''target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn
declare void @__ormix_reraise() noreturn
declare i32 @__ormix_personality(...)
declare i32 @puts(i8*)
declare i32 @printf(i8*, ...)
declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)
@now = external global i64
'''

PERSONALITY = ' personality i8* bitcast (i32 (...)* @__ormix_personality to i8*)'


def cstr(name, text, linkage='private unnamed_addr constant'):
    data = text.encode()
    body = ''.join(chr(b) if 32 <= b < 127 and b not in (34, 92) else '\\%02X' % b for b in data)
    return '@%s = %s [%d x i8] c"%s\\00"' % (name, linkage, len(data) + 1, body), len(data) + 1


class Emitter:
    def __init__(self, p):
        self.p = p
        self.globals = []
        self.strings = {}
        self.lengths = {}
        for t in p.types:
            if p.linkage == 'odr':
                self.globals.append('$%s = comdat any' % t)
                line, n = cstr(t, t, 'linkonce_odr constant')
                line += ', comdat'
            elif p.linkage == 'private':
                line, n = cstr(t, t, 'private unnamed_addr constant')
            else:
                line, n = cstr(t, t, 'internal constant')
            self.globals.append(line)
            self.lengths[t] = n
        self.str_ref('file', 'flow%03d.om' % p.number)
        self.str_ref('fmt.caught', '%s: caught %s %ld\n')

    def str_ref(self, key, text):
        if key not in self.strings:
            name = 's.%d' % len(self.strings)
            line, n = cstr(name, text)
            self.globals.append(line)
            self.strings[key] = (name, n)
        name, n = self.strings[key]
        return 'getelementptr ([%d x i8], [%d x i8]* @%s, i32 0, i32 0)' % (n, n, name)

    def type_ref(self, t):
        n = self.lengths[t]
        return 'getelementptr ([%d x i8], [%d x i8]* @%s, i32 0, i32 0)' % (n, n, t)

    # -- one function ------------------------------------------------------
    def function(self, name, body, pers, noinline):
        self.lines = []
        self.allocas = []
        self.n = 0
        self.name = name
        self.terminated = False
        self.pads = {}
        self.pending = []
        self.block(body, ())
        if not self.terminated:
            self.emit('ret %s' % ('i32 0' if name == 'main' else 'void'))
        while self.pending:
            label, ctx = self.pending.pop(0)
            self.emit_pad(label, ctx)
        ret = 'i32' if name == 'main' else 'void'
        attrs = ' noinline' if noinline else ''
        head = 'define %s @%s()%s%s {' % (ret, name, attrs, PERSONALITY if pers else '')
        return '\n'.join([head, 'entry:'] + ['  ' + a for a in self.allocas] +
                         ['  br label %b0', 'b0:'] + self.lines + ['}', ''])

    def fresh(self, what):
        self.n += 1
        return '%s.%d' % (what, self.n)

    def emit(self, text):
        self.lines.append('  ' + text)

    def label(self, name):
        self.lines.append(name + ':')
        self.terminated = False

    def call(self, callee, args, pad):
        """A call that may unwind: an invoke where a pad covers it."""
        if pad is None:
            self.emit('call void %s(%s)' % (callee, args))
        else:
            cont = self.fresh('cont')
            self.emit('invoke void %s(%s) to label %%%s unwind label %%%s' % (callee, args, cont, pad))
            self.label(cont)

    def noreturn(self, callee, args, pad):
        self.call(callee, args, pad)
        self.emit('unreachable')
        self.terminated = True

    def payload_field(self, ptr, index, sub=None):
        v = self.fresh('f')
        idx = 'i32 0, i32 %d' % index + ('' if sub is None else ', i32 %d' % sub)
        self.emit('%%%s = getelementptr %%ormix_exception, %%ormix_exception* %s, %s' % (v, ptr, idx))
        return '%' + v

    def raise_(self, t, i, pad):
        e = self.fresh('exn')
        self.allocas.append('%%%s = alloca %%ormix_exception, align 8' % e)
        ptr = '%' + e
        self.emit('store i8* %s, i8** %s' % (self.type_ref(t), self.payload_field(ptr, 0)))
        self.emit('store i8* %s, i8** %s' % (self.str_ref('file', ''), self.payload_field(ptr, 1)))
        self.emit('store i32 %d, i32* %s' % (i, self.payload_field(ptr, 2)))
        self.emit('store i32 0, i32* %s' % self.payload_field(ptr, 3))
        self.emit('store i8* %s, i8** %s' % (self.str_ref('fn.' + self.name, self.name), self.payload_field(ptr, 4)))
        self.emit('store i8* %s, i8** %s' % (self.str_ref('m%d' % i, 'm%d' % i), self.payload_field(ptr, 5)))
        for k, v in enumerate((i, 0, 0)):
            self.emit('store i64 %d, i64* %s' % (v, self.payload_field(ptr, 6, k)))
        self.noreturn('@__ormix_raise', '%%ormix_exception* %s' % ptr, pad)

    def copy_payload(self, payload):
        c = self.fresh('copy')
        self.allocas.append('%%%s = alloca %%ormix_exception, align 8' % c)
        dst = self.fresh('dst')
        self.emit('%%%s = bitcast %%ormix_exception* %%%s to i8*' % (dst, c))
        self.emit('call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 8 %%%s, i8* align 8 %s, i64 64, i1 false)'
                  % (dst, payload))
        return '%' + c

    def block(self, body, ctx, caught=None):
        """Statements inside the constructs `ctx` of this function (the
        innermost last); `caught` is (copy, plain) inside a handler: the
        payload's copy, and whether __ormix_reraise still throws it."""
        for s in body:
            if self.terminated:
                self.label(self.fresh('dead'))
            k = s[0]
            pad = self.pad(ctx)
            if k == 'print':
                self.emit('call i32 @puts(i8* %s)' % self.str_ref('t:' + s[1], s[1]))
            elif k == 'tick':
                a, b = self.fresh('now'), self.fresh('now')
                self.emit('%%%s = load i64, i64* @now' % a)
                self.emit('%%%s = add i64 %%%s, %d' % (b, a, s[1]))
                self.emit('store i64 %%%s, i64* @now' % b)
            elif k == 'call':
                self.call('@' + self.p.functions[s[1]][0], '', pad)
            elif k == 'raise':
                self.raise_(s[1], s[2], pad)
            elif k == 'reraise':
                # A new raise from the handler: a new search from here.
                if caught[1]:
                    self.noreturn('@__ormix_reraise', '', pad)
                else:
                    self.noreturn('@__ormix_raise', '%%ormix_exception* %s' % caught[0], pad)
            elif k == 'return':
                self.emit('ret %s' % ('i32 0' if self.name == 'main' else 'void'))
                self.terminated = True
            elif k == 'try':
                c = Construct('except', self.fresh('after'), clauses=s[2])
                self.block(s[1], ctx + (c,), caught)
                if not self.terminated:
                    self.emit('br label %%%s' % c.after)
                self.label(c.after)
            elif k == 'finally':
                c = Construct('finally', self.fresh('after'), fin=s[2])
                self.block(s[1], ctx + (c,), caught)
                if not self.terminated:
                    self.block(s[2], ctx, caught)
                    if not self.terminated:
                        self.emit('br label %%%s' % c.after)
                self.label(c.after)

    def pad(self, ctx):
        """The landing pad of a call inside `ctx`: one per context, emitted
        after the function's code (pending)."""
        if not ctx:
            return None
        key = tuple(id(c) for c in ctx)
        if key not in self.pads:
            self.pads[key] = self.fresh('pad')
            self.pending.append((self.pads[key], ctx))
        return self.pads[key]

    def emit_pad(self, label, ctx):
        # Every landing pad lists the clauses of all the handlers around its
        # call in this function, innermost first, `cleanup` for a finally,
        # and dispatches to all of them itself.
        self.label(label)
        clauses = []
        for c in reversed(ctx):
            if c.kind == 'except':
                clauses += ['catch i8* %s' % ('null' if t is None else self.type_ref(t)) for t, _ in c.clauses]
        if any(c.kind == 'finally' for c in ctx):
            clauses.insert(0, 'cleanup')  # the syntax puts it first
        lp, payload = self.fresh('lp'), self.fresh('payload')
        self.emit('%%%s = landingpad { i8*, i8* } %s' % (lp, ' '.join(clauses)))
        self.emit('%%%s = extractvalue { i8*, i8* } %%%s, 1' % (payload, lp))
        # The payload stays the library's until the next raise: keep a copy.
        copy = self.copy_payload('%' + payload)
        slot, type_ = self.fresh('slot'), self.fresh('type')
        self.emit('%%%s = bitcast %%ormix_exception* %s to i8**' % (slot, copy))
        self.emit('%%%s = load i8*, i8** %%%s' % (type_, slot))
        self.dispatch(ctx, copy, '%' + type_, False)

    def dispatch(self, ctx, copy, type_, replaced):
        """The constructs of `ctx`, innermost first: a handler whose clause
        names the type, a finally's code, and at the end the exception passed
        on (`replaced`: a finally's code may have raised in between)."""
        if not ctx:
            if replaced:
                self.noreturn('@__ormix_raise', '%%ormix_exception* %s' % copy, None)
            else:
                self.noreturn('@__ormix_reraise', '', None)
            return
        c, rest = ctx[-1], ctx[:-1]
        if c.kind == 'finally':
            self.block(c.fin, rest)
            if not self.terminated:
                self.dispatch(rest, copy, type_, replaced or may_raise(c.fin))
            return
        handlers = []
        for t, h in c.clauses:
            hl = self.fresh('handler')
            handlers.append((hl, h))
            if t is None:
                self.emit('br label %%%s' % hl)
                self.terminated = True
                break
            is_, nxt = self.fresh('is'), self.fresh('next')
            self.emit('%%%s = icmp eq i8* %s, %s' % (is_, type_, self.type_ref(t)))
            self.emit('br i1 %%%s, label %%%s, label %%%s' % (is_, hl, nxt))
            self.label(nxt)
        if not self.terminated:
            self.dispatch(rest, copy, type_, replaced)
        for hl, h in handlers:
            self.label(hl)
            p0 = self.fresh('p0')
            field = self.payload_field(copy, 6, 0)
            self.emit('%%%s = load i64, i64* %s' % (p0, field))
            self.emit('call i32 (i8*, ...) @printf(i8* %s, i8* %s, i8* %s, i64 %%%s)'
                      % (self.str_ref('fmt.caught', ''), self.str_ref('fn.' + self.name, self.name),
                         type_, p0))
            plain = not replaced and not calls_anything(h)
            self.block(h, rest, (copy, plain))
            if not self.terminated:
                self.emit('br label %%%s' % c.after)


class Construct:
    def __init__(self, kind, after, clauses=None, fin=None):
        self.kind = kind
        self.after = after
        self.clauses = clauses
        self.fin = fin


def emit(p):
    e = Emitter(p)
    funcs = [e.function(*f) for f in p.functions]
    head = '; flowgen program %d: %s; types %s; layout %s%s\n' % (
        p.number, ', '.join(sorted(p.shapes)) or 'plain', p.linkage, p.layout,
        ', -rdynamic' if p.rdynamic else '')
    return head + HEADER + '\n'.join(e.globals) + '\n\n' + '\n'.join(funcs)


def write(seed, number, out, target='x86_64'):
    p = generate(seed, number, target)
    text = emit(p)
    stdout, uncaught = expectation(p)
    if uncaught:
        p.shapes.add('uncaught')
    expect = {'stdout': stdout, 'uncaught': uncaught, 'exit': 1 if uncaught else 0,
              'layout': p.layout, 'link': ['-rdynamic'] if p.rdynamic else [],
              'shapes': sorted(p.shapes)}
    base = os.path.join(out, '%03d' % number)
    with open(base + '.ll', 'w') as f:
        f.write(text)
    with open(base + '.expect', 'w') as f:
        json.dump(expect, f, indent=1)
        f.write('\n')
    return base


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=100)
    ap.add_argument('--first', type=int, default=0)
    ap.add_argument('--target', choices=sorted(TARGET_LAYOUTS), default='x86_64')
    ap.add_argument('--out')
    ap.add_argument('--build', nargs=4, metavar=('LAYOUT', 'OPT', 'SOURCE', 'OUTPUT'))
    args = ap.parse_args()
    if args.build:
        for cmd in build_commands(*args.build):
            print(' '.join(cmd))
        return 0
    if not args.out:
        ap.error('--out is required')
    os.makedirs(args.out, exist_ok=True)
    for n in range(args.first, args.first + args.count):
        write(args.seed, n, args.out, args.target)
    return 0


if __name__ == '__main__':
    sys.exit(main())
