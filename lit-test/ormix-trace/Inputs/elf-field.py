#!/usr/bin/env python3
"""elf-field.py SRC DST OFFSET VALUE: a copy of the ELF file SRC, executable,
with the 16-bit little-endian header field at OFFSET set to VALUE (18 is
e_machine, 54 e_phentsize): a program for another machine, or one the
kernel refuses to start (ENOEXEC)."""
import os
import sys

src, dst, offset, value = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = bytearray(open(src, 'rb').read())
data[offset:offset + 2] = value.to_bytes(2, 'little')
with open(dst, 'wb') as out:
    out.write(data)
os.chmod(dst, 0o755)
