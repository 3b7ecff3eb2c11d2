#!/usr/bin/env python3
"""fuzz/tables/seed.py TEMPLATE INDEX OUT

Writes the seed input of the tables fuzzer for one template: the byte INDEX
(which template the input patches), then the template's own bytes of the
sections the fuzzer overwrites, in its order, so that the seed reads the
template unchanged."""
import struct
import sys


def sections(data):
    shoff = struct.unpack_from('<Q', data, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from('<HHH', data, 0x3A)
    # Elf64_Shdr: name, type, flags, addr, offset, size, link, info, align, entsize
    heads = [struct.unpack_from('<IIQQQQIIQQ', data, shoff + i * shentsize) for i in range(shnum)]
    names = heads[shstrndx]

    def name(offset):
        start = names[4] + offset
        return data[start:data.index(b'\0', start)].decode()

    return {name(h[0]): data[h[4]:h[4] + h[5]] for h in heads}


def main():
    template, index, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(template, 'rb') as f:
        found = sections(f.read())
    with open(out, 'wb') as f:
        patched = ['.eh_frame', '.gcc_except_table', '.dynamic', '.dynsym', '.dynstr', '.gnu.version',
                   '.gnu.version_r']
        f.write(bytes([index]) + b''.join(found.get(name, b'') for name in patched))


main()
