# lit configuration for the compiled-program test bench.
#
# Each test is a program as the compiler would produce it (LLVM IR, or
# assembly with a hand-made exception table), built with clang-14 against
# the freshly built libormix_support.so and run; FileCheck reads its stdout
# and stderr separately, and %expect-exit / %expect-signal check how it
# ended.  Paths of the build come from the site file that CMake writes.
import os

import lit.formats

config.name = 'libormix_support'
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = ['.ll', '.s', '.test']
config.excludes = ['Inputs', 'libormix_support', 'tools']
config.test_source_root = os.path.dirname(__file__)

site = lit_config.params.get('site')
if not site:
    lit_config.fatal('run through ctest, or pass --param site=<build>/lit-test/lit.site.cfg.py')
lit_config.load_config(config, site)
# ctest runs one lit per test, many at once; each gets an exec root of its
# own, so that no two share the timings file lit rewrites on every run.
config.test_exec_root = os.path.join(config.ormix_test_exec_root, 'out',
                                     lit_config.params.get('run', 'manual'))

tools = os.path.join(config.test_source_root, 'tools')
config.environment['PATH'] = os.pathsep.join(
    [config.ormix_llvm_bin, os.environ.get('PATH', '')])
config.environment['ORMIX_CLANG'] = config.ormix_clang
config.environment['ORMIX_LIBDIR'] = config.ormix_libdir
config.environment['ORMIX_PRELUDE'] = os.path.join(config.test_source_root, 'Inputs', 'prelude.ll')
# Trace and report lines are compared byte for byte.
config.environment['LC_ALL'] = 'C'
# The target the programs are built for, a lit feature (x86_64, aarch64):
# a test that cannot apply to a target says so with UNSUPPORTED and why.  A
# cross build's programs get the target's driver flags (tools/ormixcc) and
# run through its emulator (tools/expect.py), named explicitly: a machine
# need not have binfmt handlers; `emulated` marks such a run.
config.available_features.add(config.ormix_target_arch)
config.environment['ORMIX_TARGET_CFLAGS'] = config.ormix_target_cflags
config.environment['ORMIX_TARGET_TRIPLE'] = config.ormix_target_triple
config.environment['ORMIX_EMULATOR'] = config.ormix_emulator
if config.ormix_emulator:
    config.available_features.add('emulated')
# A CMake project configured by a test builds for the same target.
config.substitutions.append(('%{cmake_target}', '-DCMAKE_TOOLCHAIN_FILE=%s' % config.ormix_toolchain
                             if config.ormix_toolchain else ''))
# g++ for the target: the host's, or Debian's cross compiler.
config.substitutions.append(('%{gxx}', '%s-g++' % config.ormix_target_triple
                             if config.ormix_target_triple else 'g++'))
config.substitutions.append(('%{target}', config.ormix_target_arch))
config.substitutions.append(('%{arch}', config.ormix_target_arch.upper()))
config.substitutions.append(('%{emulator}', config.ormix_emulator))
# The prefix that runs the tool built for the target (an install's
# bin/ormix-trace): nothing natively, the emulator with the target's elfutils
# on its library path in a cross build.
config.substitutions.append(('%{run_target_tool}', config.ormix_target_tool_run))
config.substitutions.append(('%{target_cflags}', config.ormix_target_cflags))
config.substitutions.append(('%{sysroot}', config.ormix_target_sysroot or '/'))

expect = '"%s" "%s"' % (config.ormix_python, os.path.join(tools, 'expect.py'))
if config.ormix_valgrind:
    expect += ' --valgrind "%s"' % config.ormix_valgrind_path
    # memcheck flags of one's own, for a rerun (--track-origins=yes).
    if 'ORMIX_VALGRIND_FLAGS' in os.environ:
        config.environment['ORMIX_VALGRIND_FLAGS'] = os.environ['ORMIX_VALGRIND_FLAGS']
    config.available_features.add('valgrind')
if config.ormix_ubsan:
    config.available_features.add('ubsan')
# The library and the tool were built with the hardening flags, and, in an
# optimised build, with _FORTIFY_SOURCE.
if config.ormix_hardening:
    config.available_features.add('hardening')
if config.ormix_fortified:
    config.available_features.add('fortified')
# The unwinder the test programs run on: libgcc_s as linked, or LLVM's
# libunwind preloaded ahead of it.  Where the two legitimately differ, a test
# says so with the feature of the same name (libgcc, libunwind), or with
# FileCheck prefixes named after it: %{unwinder} is LIBGCC or LIBUNWIND, and
# the matrix runner adds P-LIBGCC or P-LIBUNWIND to each prefix P it is given.
if config.ormix_libunwind:
    expect += ' --preload "%s"' % config.ormix_libunwind
    config.ormix_unwinder = 'libunwind'
else:
    config.ormix_unwinder = 'libgcc'
config.available_features.add(config.ormix_unwinder)

# One program in many build modes: tools/matrix holds the table of modes.
# With --unwinders=both it runs a program on each unwinder, whatever this
# run's is, preloading this libunwind for the second.
matrix = '"%s" "%s" --unwinder=%s --libunwind="%s" --features=%s --out=%%t' % (
    config.ormix_python, os.path.join(tools, 'matrix'), config.ormix_unwinder.upper(),
    config.ormix_llvm_libunwind, ','.join(sorted(config.available_features)))
if config.ormix_valgrind:
    matrix += ' --valgrind "%s"' % config.ormix_valgrind_path
if config.ormix_libunwind:
    matrix += ' --preload "%s"' % config.ormix_libunwind
config.substitutions.append(('%matrix', matrix))
config.substitutions.append(('%{unwinder}', config.ormix_unwinder.upper()))
config.substitutions.append(('%ormixcc', 'bash "%s"' % os.path.join(tools, 'ormixcc')))
config.substitutions.append(('%expect-exit', expect + ' --exit'))
config.substitutions.append(('%expect-signal', expect + ' --signal'))
config.substitutions.append(('%ormix_include', os.path.join(os.path.dirname(config.test_source_root), 'soc', 'runtime')))
config.substitutions.append(('%ormix_build_root', config.ormix_build_root))
# clang-14 for the target: a cross build's driver flags come with it, and
# so does silence about them, as in ormixcc (its -fuse-ld is unused when it
# only compiles, and it overrides the x86-64 triple that test modules name),
# so that what a test reads of clang's stderr is the same on every target.
config.substitutions.append(('%{ormix_clang}', ('"%s" %s' % (config.ormix_clang, config.ormix_target_cflags + (
    ' -Wno-override-module -Wno-unused-command-line-argument' if config.ormix_target_cflags else ''))).strip()))
config.substitutions.append(('%cmake', '"%s"' % config.ormix_cmake))
# The trace reader and table dump, where this build has it.
if config.ormix_trace:
    config.available_features.add('ormix-trace')
    config.substitutions.append(('%ormix-trace', '"%s"' % config.ormix_trace))
# The tool that writes a test's checks, from the source tree, with the lit
# this bench runs on; %{lit} runs that lit.
config.substitutions.append(('%ormix-update-checks', '"%s" "%s" --lit "%s"' % (
    config.ormix_python, os.path.join(os.path.dirname(config.test_source_root), 'tools',
                                      'ormix-update-checks', 'ormix-update-checks'), config.ormix_lit)))
config.substitutions.append(('%{lit}', '"%s" "%s"' % (config.ormix_python, config.ormix_lit)))
# The IR verifier, where this build has it: its pass plugin, and the exit
# status of a tool run plainly (no memcheck, no preloaded unwinder: it is
# not a test program).
if config.ormix_verify_plugin:
    config.available_features.add('ormix-verify')
    config.substitutions.append(('%ormix-verify-plugin', config.ormix_verify_plugin))
    # The IR they check is what clang-14 emits for the target.
    target_clang = ('%s %s' % (config.ormix_clang, config.ormix_target_cflags)).strip()
    config.substitutions.append(('%verify-corpus', '"%s" "%s" --check-ir="%s check-ir" --plugin="%s" --clang="%s" --opt=opt --prelude="%s"' % (
        config.ormix_python, os.path.join(tools, 'verify-corpus'), config.ormix_trace, config.ormix_verify_plugin,
        target_clang, os.path.join(config.test_source_root, 'Inputs', 'prelude.ll'))))
    config.substitutions.append(('%inject-mistakes', '"%s" "%s" --check-ir="%s check-ir" --clang="%s"' % (
        config.ormix_python, os.path.join(tools, 'inject-mistakes'), config.ormix_trace, target_clang)))
# The verifier that `cmake --install` puts in lib/ormix-trace/, built for
# the target: %{target_opt} is the opt that loads its plugin (the target's,
# through the emulator, in a cross build), and %{installed_check_ir} the
# check-ir command under the prefix.  There a cross build names the program
# itself: the target's ormix-trace, under qemu-user, would hand check-ir to
# the kernel, which cannot run it without a binfmt handler.
if config.ormix_verify_installed:
    config.available_features.add('ormix-verify-installed')
    config.substitutions.append(('%{target_opt}', ('%s %s' % (config.ormix_target_tool_run,
                                                              config.ormix_target_opt)).strip()))
    config.substitutions.append(('%{installed_check_ir}', 'lib/ormix-trace/ormix-trace-check-ir'
                                 if config.ormix_emulator else 'bin/ormix-trace check-ir'))
config.substitutions.append(('%tool-exit', '"%s" "%s" --exit' % (config.ormix_python, os.path.join(tools, 'expect.py'))))
config.substitutions.append(('%ormix_lib', os.path.join(config.ormix_libdir, 'libormix_support.so')))
# Where ormix-trace looks for the audit helper of this run's programs, from
# the tool's folder ('' beside it, '/aarch64' for the target's programs that
# it runs through qemu), and the helper's raise hook for the target where it
# is a file of its own (x86-64's is in audit.c).
emulated_target = bool(config.ormix_emulator)
config.substitutions.append(('%{helper_folder}', '/' + config.ormix_target_arch if emulated_target else ''))
config.substitutions.append(('%{raise_hook}', os.path.join(
    os.path.dirname(config.test_source_root), 'tools', 'ormix-trace', 'raise_hook_aarch64.S')
    if config.ormix_target_arch == 'aarch64' else ''))
# The size of a type-table entry as clang-14 writes it in a PIE or a
# -fno-pic program of the small code model (the README's aarch64 table): 4
# on x86-64 (0x9B, 0x03), 8 on aarch64 (0x9C, 0x00).
config.substitutions.append(('%{type_entry_size}', '8' if config.ormix_target_arch == 'aarch64' else '4'))
# The host's ormix-trace reading the programs of a cross build (lsda, check).
if config.ormix_host_trace:
    config.available_features.add('ormix-trace-tables')
    config.substitutions.append(('%{host_trace}', '"%s"' % config.ormix_host_trace))
# gdb with no init files, in batch mode, off the network; the tests name
# the rest (the auto-load safe-path for the library's directory,
# %{ormix_libdir}).  gdb runs plainly in every mode, valgrind's included;
# the program it starts gets this run's unwinder through gdb's environment.
gdb = 'gdb -nx -batch -iex "set debuginfod enabled off"'
if config.ormix_libunwind:
    gdb += ' -iex "set environment LD_PRELOAD %s"' % config.ormix_libunwind
config.substitutions.append(('%gdb', gdb))
config.substitutions.append(('%{ormix_libdir}', config.ormix_libdir))
# A cross build's program under gdb-multiarch, through qemu's gdb stub, on
# this run's unwinder.
gdb_remote = '"%s" "%s"' % (config.ormix_python, os.path.join(tools, 'gdb-remote.py'))
if config.ormix_libunwind:
    gdb_remote += ' --preload "%s"' % config.ormix_libunwind
config.substitutions.append(('%{gdb_remote}', '%s "%s" "%s"' % (
    gdb_remote, config.ormix_target_sysroot, config.ormix_libdir)))
