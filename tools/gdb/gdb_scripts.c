/*
 * gdb_scripts.c - puts the gdb extension into libormix_support's
 * .debug_gdb_scripts section.
 *
 * gdb reads that section from every file it loads and runs the scripts it
 * names, where the file lies under its auto-load safe-path.  An entry is a
 * kind byte, here 4 (the text of a Python script, inline), then the
 * script's name up to a newline, then its text, ended by a NUL.  The section
 * is not allocated: it is in the file only, not in the loaded image, and
 * adds no symbol, relocation or dependency.  Compiled as C, so that the
 * object carries the same notes (a non-executable stack) as the others.
 */
#ifndef ORMIX_GDB_SCRIPT
#error "ORMIX_GDB_SCRIPT names the script to embed"
#endif

__asm__(".pushsection .debug_gdb_scripts, \"MS\", @progbits, 1\n"
        ".byte 4\n"
        ".ascii \"ormix_support-gdb.py\\n\"\n"
        ".incbin \"" ORMIX_GDB_SCRIPT "\"\n"
        ".byte 0\n"
        ".popsection\n");
