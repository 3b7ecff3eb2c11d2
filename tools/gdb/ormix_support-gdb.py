# ormix_support-gdb.py - gdb commands for programs linked against
# libormix_support.
#
# gdb runs this script by itself when it loads the library: the script is
# embedded in the library's .debug_gdb_scripts section (see CMakeLists.txt
# beside it), which gdb reads only from files under its auto-load safe-path.
#
#   ormix exception        the exception in flight: payload, handled flag and
#                          the backtrace recorded for an uncaught one
#   ormix catch raise      stop at every __ormix_raise and __ormix_reraise and
#                          print the payload; `ormix catch raise off` ends it
#   ormix catch pad        stop at the entry of every landing pad that
#                          __ormix_personality enters, with what the pad
#                          receives; `ormix catch pad off` ends it
#
# Nothing here needs the library's debug information.  The in-flight object
# is found by its symbol in the library's .symtab, read straight from the ELF
# file, and read from the inferior's memory at the offsets that
# ormix_personality.h pins with static_asserts.  Running the script twice
# (sourced by hand as well, say) replaces the commands and keeps the
# breakpoints of a catch that is on.
import os
import struct

import gdb

# ---- The ABI of the in-flight object ---------------------------------------
#
# libormix_support keeps its one exception object in a file-local static:
#
#   (anonymous namespace)::storage        _ZN12_GLOBAL__N_17storageE
#     +0     128 bytes that stay zero (room for a C++ runtime's header)
#     +128   ormix_raised_exception
#              +0      _Unwind_Exception (32 bytes; exception_class first)
#              +32     ormix_exception, the 64-byte payload:
#                        +0 type name (its address is the type's identity;
#                           0: no exception), +8 file, +16 line (int32),
#                        +20 column (int32, zero-based), +24 function,
#                        +32 message, +40 three int64 params
#              +96     handled (int32): 1 once a handler's pad is entered
#              +104    1024 backtrace entries of 16 bytes: region start of
#                      the frame's function, the ip's offset from it
#              +16488  backtrace_size (size_t)
STORAGE_SYMBOL = '_ZN12_GLOBAL__N_17storageE'
STORAGE_NAME = '(anonymous namespace)::storage'
FOREIGN_HEADER_SPACE = 128
EXCEPTION_CLASS = 0x4F524D584F524D58  # "ORMXORMX"
PAYLOAD_OFFSET = 32
PAYLOAD_SIZE = 64
HANDLED_OFFSET = 96
BACKTRACE_OFFSET = 104
BACKTRACE_CAPACITY = 1024
BACKTRACE_ITEM_SIZE = 16
BACKTRACE_SIZE_OFFSET = BACKTRACE_OFFSET + BACKTRACE_CAPACITY * BACKTRACE_ITEM_SIZE
OBJECT_SIZE = BACKTRACE_SIZE_OFFSET + 8
# Layout of ormix_exception: name, file, line, column, function, message, params.
PAYLOAD_FORMAT = '<QQiiQQqqq'

# The longest string read from the inferior; a longer one ends in "...".
STRING_LIMIT = 4096


# ---- Symbols from the library's ELF file -----------------------------------

SHT_SYMTAB = 2
SHT_DYNSYM = 11

_symbol_cache = {}


def read_elf_symbols(path):
    """Returns {'symtab': {...} or None, 'dynsym': {...} or None} for the
    ELF file at PATH, each table mapping a defined symbol's name to its
    (value, size).  Raises OSError or ValueError for a file it cannot read."""
    stat = os.stat(path)
    key = (path, stat.st_mtime_ns, stat.st_size)
    if key in _symbol_cache:
        return _symbol_cache[key]
    with open(path, 'rb') as f:
        data = f.read()
    try:
        tables = parse_elf_symbols(data)
    except (struct.error, IndexError):
        raise ValueError('a malformed ELF file')
    _symbol_cache[key] = tables
    return tables


def parse_elf_symbols(data):
    """read_elf_symbols for the bytes of a file."""
    if data[:4] != b'\x7fELF' or data[4] != 2 or data[5] != 1:
        raise ValueError('not a 64-bit little-endian ELF file')
    shoff, = struct.unpack_from('<Q', data, 0x28)
    shentsize, shnum = struct.unpack_from('<HH', data, 0x3a)
    # Elf64_Shdr: name, type, flags, addr, offset, size, link, info, align, entsize.
    sections = [struct.unpack_from('<IIQQQQIIQQ', data, shoff + i * shentsize)
                for i in range(shnum)]
    tables = {'symtab': None, 'dynsym': None}
    for _, sh_type, _, _, offset, size, link, _, _, entsize in sections:
        if sh_type not in (SHT_SYMTAB, SHT_DYNSYM) or entsize == 0:
            continue
        strings = sections[link][4]
        table = {}
        for at in range(offset, offset + size, entsize):
            # Elf64_Sym: name, info, other, shndx, value, size.
            name, _, _, shndx, value, sym_size = struct.unpack_from('<IBBHQQ', data, at)
            if shndx == 0 or name == 0:
                continue
            end = data.index(b'\0', strings + name)
            table[data[strings + name:end].decode('utf-8', 'replace')] = (value, sym_size)
        tables['symtab' if sh_type == SHT_SYMTAB else 'dynsym'] = table
    return tables


class Library:
    """The loaded libormix_support: its file, load bias and symbols."""

    def __init__(self):
        # __ormix_raise is defined in the library alone; the program and
        # other modules at most refer to it.
        try:
            with gdb.with_parameter('language', 'c'):
                anchor = int(gdb.parse_and_eval('&__ormix_raise'))
        except gdb.error:
            raise gdb.GdbError('libormix_support is not loaded in this program.')
        self.path = gdb.solib_name(anchor)
        if self.path is None:
            raise gdb.GdbError('__ormix_raise at 0x%x lies in no shared library.' % anchor)
        self.name = os.path.basename(self.path)
        try:
            tables = read_elf_symbols(self.path)
        except (OSError, ValueError) as e:
            raise gdb.GdbError('cannot read %s: %s' % (self.path, e))
        self.dynsym = tables['dynsym'] or {}
        if '__ormix_raise' not in self.dynsym:
            raise gdb.GdbError('%s does not define __ormix_raise.' % self.path)
        self.bias = anchor - self.dynsym['__ormix_raise'][0]
        # A stripped library may have its .symtab in a separate debug file.
        self.symtab = tables['symtab']
        if self.symtab is None or STORAGE_SYMBOL not in self.symtab:
            for objfile in gdb.objfiles():
                owner = objfile.owner
                if owner is None or not same_file(owner.filename, self.path):
                    continue
                try:
                    debug = read_elf_symbols(objfile.filename)['symtab']
                except (OSError, ValueError):
                    continue
                if debug is not None and STORAGE_SYMBOL in debug:
                    self.symtab = debug
                    break

    def address(self, name):
        """Run-time address of an exported function of the library."""
        return self.bias + self.dynsym[name][0]

    def contains(self, name, pc):
        value, size = self.dynsym[name]
        return self.bias + value <= pc < self.bias + value + size

    def inflight_object(self):
        """Address of the in-flight exception object; raises gdb.GdbError,
        saying why, when the library's symbols do not give it."""
        if self.symtab is None:
            raise gdb.GdbError('%s has no .symtab (stripped): the in-flight exception '
                               'object, %s, cannot be found.' % (self.name, STORAGE_NAME))
        if STORAGE_SYMBOL not in self.symtab:
            raise gdb.GdbError('%s has no symbol %s (%s) in its .symtab.'
                               % (self.name, STORAGE_SYMBOL, STORAGE_NAME))
        value, size = self.symtab[STORAGE_SYMBOL]
        if size != FOREIGN_HEADER_SPACE + OBJECT_SIZE:
            raise gdb.GdbError('%s in %s is %d bytes, not the %d of the layout this script '
                               'reads.' % (STORAGE_NAME, self.name, size,
                                           FOREIGN_HEADER_SPACE + OBJECT_SIZE))
        return self.bias + value + FOREIGN_HEADER_SPACE


def same_file(a, b):
    return os.path.realpath(a) == os.path.realpath(b)


# ---- Reading the inferior ---------------------------------------------------

def read(address, size):
    try:
        return bytes(gdb.selected_inferior().read_memory(address, size))
    except gdb.MemoryError:
        raise gdb.GdbError('cannot read %d bytes at 0x%x.' % (size, address))


def read_string(address):
    """A NUL-terminated string of the inferior, as the report prints it."""
    if address == 0:
        return '(null)'
    inferior = gdb.selected_inferior()
    text = b''
    while len(text) < STRING_LIMIT:
        # Page by page, so that a string near the end of a mapping is read.
        at = address + len(text)
        chunk = min(256, 4096 - at % 4096)
        try:
            piece = bytes(inferior.read_memory(at, chunk))
        except gdb.MemoryError:
            return '<unreadable string at 0x%x>' % address
        end = piece.find(b'\0')
        if end >= 0:
            text += piece[:end]
            return text.decode('utf-8', 'backslashreplace')
        text += piece
    return text[:STRING_LIMIT].decode('utf-8', 'backslashreplace') + '...'


def pointer(value):
    """%p as the library prints it."""
    return '0x%x' % value if value else '(nil)'


def payload_lines(address):
    """The fields of the payload at ADDRESS, one line each; None when its
    type is 0 (no exception)."""
    name, file, line, column, _, message, p0, p1, p2 = struct.unpack(
        PAYLOAD_FORMAT, read(address, PAYLOAD_SIZE))
    if name == 0:
        return None
    return ['  type:      %s' % read_string(name),
            '  message:   %s' % read_string(message),
            # The column is stored zero-based; the report prints column + 1.
            '  location:  %s:%d:%d' % (read_string(file), line, column + 1),
            '  params:    %d, %d, %d' % (p0, p1, p2)]


def symbol_at(address):
    """gdb's minimal symbol for ADDRESS, as (name, offset), or None.  A C++
    name is demangled; any other is shown as the symbol table has it (gdb's
    own demangling would print `om.raise` as `om[raise]`)."""
    try:
        text = gdb.execute('with print demangle off -- info symbol 0x%x' % address, to_string=True)
        if text.startswith('_Z'):
            text = gdb.execute('info symbol 0x%x' % address, to_string=True)
    except gdb.error:
        return None
    first = text.split('\n', 1)[0]
    if first.startswith('No symbol matches') or ' in section ' not in first:
        return None
    name = first.split(' in section ', 1)[0]
    base, plus, offset = name.rpartition(' + ')
    if plus and offset.isdigit():
        return base, int(offset)
    return name, 0


def backtrace_lines(items):
    """One line per recorded (function, offset) entry, innermost first:
    gdb's name for the function and the recorded offset, where the report
    would print dladdr's name or the bare address."""
    lines = []
    for index, (function, offset) in enumerate(items):
        pc = (function + offset) & 0xFFFFFFFFFFFFFFFF
        # A frame without unwind information is recorded as function 0 and
        # its ip; the ip is a return address, so its call is one byte back.
        base = function if function else max(pc - 1, 0)
        found = symbol_at(base) if base else None
        if found is None:
            where = '%s+%s' % (pointer(function), pointer(offset))
        else:
            name, delta = found
            where = '%s+%s' % (name, pointer(delta + pc - base))
        sal = gdb.find_pc_line(pc - 1) if pc else None
        if sal is not None and sal.symtab is not None and sal.line:
            where += ' at %s:%d' % (sal.symtab.filename, sal.line)
        lines.append('    #%-3d 0x%016x in %s' % (index, pc, where))
    return lines


def read_backtrace(address, size):
    data = read(address, size * BACKTRACE_ITEM_SIZE)
    return [struct.unpack_from('<qq', data, i * BACKTRACE_ITEM_SIZE) for i in range(size)]


def backtrace_block(address, size):
    if size == 0:
        return ['  backtrace: none (frames are recorded while an uncaught exception unwinds)']
    if size > BACKTRACE_CAPACITY:
        return ['  backtrace: size %d is past the capacity of %d: not an exception object?'
                % (size, BACKTRACE_CAPACITY)]
    return (['  backtrace: %d %s' % (size, 'entry' if size == 1 else 'entries')]
            + backtrace_lines(read_backtrace(address, size)))


# ---- ormix exception --------------------------------------------------------

def describe_inflight(library):
    exc = library.inflight_object()
    header = read(exc, PAYLOAD_OFFSET)
    exception_class, = struct.unpack_from('<Q', header, 0)
    fields = payload_lines(exc + PAYLOAD_OFFSET)
    if fields is None:
        return ['No exception in flight (the payload\'s type is 0).']
    if exception_class != EXCEPTION_CLASS:
        raise gdb.GdbError('the object at 0x%x has exception class 0x%016x, not ORMXORMX: '
                           'it holds no exception of %s.' % (exc, exception_class, library.name))
    handled, = struct.unpack('<i', read(exc + HANDLED_OFFSET, 4))
    size, = struct.unpack('<Q', read(exc + BACKTRACE_SIZE_OFFSET, 8))
    return (['Exception in flight (object at 0x%x in %s):' % (exc, library.name)]
            + fields + ['  handled:   %d' % handled]
            + backtrace_block(exc + BACKTRACE_OFFSET, size))


# The registers of the calling convention and of the landing-pad protocol,
# by the frame's machine: the first three arguments, then the unwinder's
# exception-data registers 0 and 1.
ARGUMENT_REGISTERS = {'aarch64': ('x0', 'x1', 'x2')}
PAD_REGISTERS = {'aarch64': ('x0', 'x1')}


def registers_of(frame, table, x86_64):
    return table.get(frame.architecture().name(), x86_64)


def describe_terminate_arguments(library):
    """Stopped at the entry of __ormix_terminate, its arguments are the
    payload and the backtrace (rdi, rsi, rdx; x0, x1, x2 on aarch64); None
    anywhere else."""
    frame = gdb.newest_frame()
    if frame.pc() != library.address('__ormix_terminate'):
        return None
    exn, items, size = (int(frame.read_register(r))
                        for r in registers_of(frame, ARGUMENT_REGISTERS, ('rdi', 'rsi', 'rdx')))
    fields = payload_lines(exn)
    if fields is None:
        return ['__ormix_terminate was passed a payload whose type is 0.']
    return (['From the arguments of __ormix_terminate (payload at 0x%x):' % exn]
            + fields + ['  handled:   unknown']
            + backtrace_block(items, size))


class OrmixPrefix(gdb.Command):
    """Commands for the exceptions of libormix_support."""

    def __init__(self):
        super().__init__('ormix', gdb.COMMAND_DATA, prefix=True)


class OrmixException(gdb.Command):
    """Print the exception in flight.

Shows its type, message, location (the column as the uncaught report prints
it), parameters and handled flag, and the backtrace recorded for an uncaught
exception with gdb's names for its frames.  Needs the library's .symtab; a
stripped library is read from the arguments when stopped at the entry of
__ormix_terminate."""

    def __init__(self):
        super().__init__('ormix exception', gdb.COMMAND_DATA)

    def invoke(self, argument, from_tty):
        if argument.strip():
            raise gdb.GdbError('ormix exception takes no argument.')
        # Without a process or a core file gdb reads the library's file,
        # whose zeros would read as "nothing in flight".
        if gdb.selected_inferior().pid == 0:
            raise gdb.GdbError('The program is not running.')
        library = Library()
        try:
            lines = describe_inflight(library)
        except gdb.GdbError as problem:
            fallback = describe_terminate_arguments(library) if library.symtab is None else None
            if fallback is None:
                raise
            lines = [str(problem)] + fallback
        gdb.write('\n'.join(lines) + '\n')


# ---- ormix catch raise ------------------------------------------------------

class RaiseBreakpoint(gdb.Breakpoint):
    """A breakpoint at the entry of __ormix_raise or __ormix_reraise: it
    stops with the payload's description, which print_raise_stop writes
    after gdb's own line for the stop."""

    def __init__(self, function):
        # At the entry, before any instruction of the function: rdi is still
        # __ormix_raise's argument.
        super().__init__('*' + function, gdb.BP_BREAKPOINT)
        self.ormix_function = function
        self.ormix_lines = None

    def stop(self):
        try:
            self.ormix_lines = self.describe()
        except gdb.GdbError as problem:
            self.ormix_lines = ['%s: %s' % (self.ormix_function, problem)]
        return self.ormix_lines is not None

    def describe(self):
        library = Library()
        frame = gdb.newest_frame()
        if self.ormix_function == '__ormix_raise':
            # A throw again from a handler calls __ormix_raise from inside
            # __ormix_reraise, whose own stop has printed it already.  The
            # call is that function's last instruction: the return address
            # is one past its end, so look at the byte before it.
            sp = int(frame.read_register('rsp'))
            return_address, = struct.unpack('<Q', read(sp, 8))
            if library.contains('__ormix_reraise', return_address - 1):
                return None
            payload = int(frame.read_register('rdi'))
            fields = payload_lines(payload)
            return ['Raise (payload at 0x%x):' % payload] + (
                fields or ['  type:      0 (__ormix_raise will refuse it)'])
        exc = library.inflight_object()
        handled, = struct.unpack('<i', read(exc + HANDLED_OFFSET, 4))
        what = 'throw again' if handled else 'resume the unwinding'
        fields = payload_lines(exc + PAYLOAD_OFFSET)
        return ['Re-raise, %s (in-flight payload at 0x%x):' % (what, exc + PAYLOAD_OFFSET)] + (
            fields or ['  type:      0 (nothing in flight: __ormix_reraise will refuse it)'])


def print_raise_stop(event):
    # Each loading of this script connects its own handler; the first to
    # see a description prints it and takes it away.
    for b in getattr(event, 'breakpoints', ()):
        lines = getattr(b, 'ormix_lines', None)
        if lines is not None:
            b.ormix_lines = None
            gdb.write('\n'.join(lines) + '\n')


def catch_breakpoints():
    return [b for b in gdb.breakpoints() if b.is_valid() and hasattr(b, 'ormix_function')]


class OrmixCatchPrefix(gdb.Command):
    """Stop at events of libormix_support's exceptions."""

    def __init__(self):
        super().__init__('ormix catch', gdb.COMMAND_BREAKPOINTS, prefix=True)


class OrmixCatchRaise(gdb.Command):
    """Stop at every raise and re-raise and print the payload.

ormix catch raise      sets a breakpoint at the entry of __ormix_raise (the
                       payload is its argument) and of __ormix_reraise (the
                       payload is the one in flight); each prints the payload
                       when it stops
ormix catch raise off  deletes them again (so does `delete` with their numbers)"""

    def __init__(self):
        super().__init__('ormix catch raise', gdb.COMMAND_BREAKPOINTS)

    def invoke(self, argument, from_tty):
        argument = argument.strip()
        existing = catch_breakpoints()
        if argument == 'off':
            for b in existing:
                b.delete()
            gdb.write('No longer stopping at raises.\n' if existing
                      else 'ormix catch raise was not on.\n')
            return
        if argument:
            raise gdb.GdbError('usage: ormix catch raise [off]')
        if existing:
            gdb.write('Already stopping at raises (breakpoints %s).\n'
                      % ', '.join(str(b.number) for b in existing))
            return
        Library()  # says so plainly when the library is not there
        numbers = [str(RaiseBreakpoint(f).number) for f in ('__ormix_raise', '__ormix_reraise')]
        gdb.write('Stopping at every raise and re-raise (breakpoints %s); '
                  '`ormix catch raise off` ends it.\n' % ', '.join(numbers))


# ---- ormix catch pad --------------------------------------------------------
#
# The personality enters a landing pad by setting the context's ip to it
# (_Unwind_SetIP) after the two registers the pad receives, and returning
# _URC_INSTALL_CONTEXT: the unwinder then jumps there.  A breakpoint at the
# unwinder's _Unwind_SetIP (libgcc_s or LLVM's libunwind) that never stops
# looks at each call from __ormix_personality and puts a one-time
# breakpoint at the pad, which stops with the registers as the pad gets
# them: the exception object (register 0: rax, x0 on aarch64) and the
# payload (register 1: rdx, x1).

class PadEntryBreakpoint(gdb.Breakpoint):
    """A one-time breakpoint at a landing pad the personality is entering."""

    def __init__(self, pad, handler):
        super().__init__('*0x%x' % pad, gdb.BP_BREAKPOINT, internal=True, temporary=True)
        self.ormix_pad = pad
        self.ormix_handler = handler
        self.ormix_lines = None

    def stop(self):
        try:
            self.ormix_lines = self.describe()
        except gdb.GdbError as problem:
            self.ormix_lines = ['landing pad at 0x%x: %s' % (self.ormix_pad, problem)]
        return True

    def describe(self):
        frame = gdb.newest_frame()
        names = registers_of(frame, PAD_REGISTERS, ('rax', 'rdx'))
        exc, payload = (int(frame.read_register(r)) for r in names)
        found = symbol_at(self.ormix_pad)
        where = '%s+0x%x' % found if found else pointer(self.ormix_pad)
        what = {1: 'the handler the search found',
                0: 'a cleanup, or a pad whose clauses did not match: it ends in __ormix_reraise',
                None: 'a handler or a cleanup (the library\'s .symtab, which tells, is stripped)'
                }[self.ormix_handler]
        fields = payload_lines(payload) if payload else None
        return (['Landing pad %s entered, %s:' % (where, what),
                 '  object:    %s (%s)' % (pointer(exc), names[0]),
                 '  payload:   %s (%s)' % (pointer(payload), names[1])]
                + (fields or ['  type:      0']))


class PadSetBreakpoint(gdb.Breakpoint):
    """At _Unwind_SetIP: a call from __ormix_personality names a pad."""

    def __init__(self):
        super().__init__('_Unwind_SetIP', gdb.BP_BREAKPOINT)
        self.ormix_pad_catch = True

    def stop(self):
        try:
            library = Library()
            frame = gdb.newest_frame()
            sp = int(frame.read_register('rsp'))
            return_address, = struct.unpack('<Q', read(sp, 8))
            if not library.contains('__ormix_personality', return_address - 1):
                return False
            pad = int(frame.read_register('rsi'))
            handled = None
            if library.symtab is not None and STORAGE_SYMBOL in library.symtab:
                handled, = struct.unpack('<i', read(library.inflight_object() + HANDLED_OFFSET, 4))
            PadEntryBreakpoint(pad, handled)
        except gdb.GdbError as problem:
            gdb.write('ormix catch pad: %s\n' % problem)
        return False


def pad_catch_breakpoints():
    return [b for b in gdb.breakpoints() if b.is_valid() and hasattr(b, 'ormix_pad_catch')]


class OrmixCatchPad(gdb.Command):
    """Stop at the entry of every landing pad that __ormix_personality enters.

ormix catch pad      stops at each pad's first instruction and prints what
                     the pad receives: the exception object (rax; x0 on
                     aarch64), the payload (rdx; x1) and its fields, and
                     whether the pad is
                     the handler the search found or a cleanup
ormix catch pad off  stops no more"""

    def __init__(self):
        super().__init__('ormix catch pad', gdb.COMMAND_BREAKPOINTS)

    def invoke(self, argument, from_tty):
        argument = argument.strip()
        existing = pad_catch_breakpoints()
        if argument == 'off':
            for b in existing:
                b.delete()
            gdb.write('No longer stopping at landing pads.\n' if existing
                      else 'ormix catch pad was not on.\n')
            return
        if argument:
            raise gdb.GdbError('usage: ormix catch pad [off]')
        if existing:
            gdb.write('Already stopping at landing pads (breakpoint %d).\n' % existing[0].number)
            return
        Library()  # says so plainly when the library is not there
        gdb.write('Stopping at every landing pad (breakpoint %d); `ormix catch pad off` ends it.\n'
                  % PadSetBreakpoint().number)


OrmixPrefix()
OrmixException()
OrmixCatchPrefix()
OrmixCatchRaise()
OrmixCatchPad()
gdb.events.stop.connect(print_raise_stop)
