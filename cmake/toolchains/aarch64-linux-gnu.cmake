# Cross-compiling for aarch64 Linux with clang-14 and lld, against Debian's
# cross packages (libc6-dev-arm64-cross, libgcc-12-dev-arm64-cross,
# libgcc-s1-arm64-cross, libstdc++-12-dev-arm64-cross), whose root is
# /usr/aarch64-linux-gnu (ORMIX_TARGET_SYSROOT names another).  Programs
# built so run on an x86-64 host through qemu-user: the tests start them
# with `qemu-aarch64-static -L <root>` (ORMIX_TARGET_EMULATOR), never
# through binfmt.
#
#   cmake -S . -B build-aarch64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ORMIX_TARGET_TRIPLE aarch64-linux-gnu)
set(ORMIX_TARGET_SYSROOT /usr/aarch64-linux-gnu CACHE PATH
    "Root of the target's libraries (the cross packages' sysroot)")
find_program(ORMIX_TARGET_QEMU qemu-aarch64-static)
if(ORMIX_TARGET_QEMU)
  set(ORMIX_TARGET_EMULATOR "${ORMIX_TARGET_QEMU};-L;${ORMIX_TARGET_SYSROOT}" CACHE STRING
      "Command that runs a target program on this host")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORMIX_TARGET_EMULATOR})

find_program(ORMIX_TARGET_CC NAMES clang-14 HINTS /usr/lib/llvm-14/bin REQUIRED)
find_program(ORMIX_TARGET_CXX NAMES clang++-14 HINTS /usr/lib/llvm-14/bin REQUIRED)
set(CMAKE_C_COMPILER ${ORMIX_TARGET_CC})
set(CMAKE_CXX_COMPILER ${ORMIX_TARGET_CXX})
set(CMAKE_C_COMPILER_TARGET ${ORMIX_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${ORMIX_TARGET_TRIPLE})
set(CMAKE_ASM_COMPILER_TARGET ${ORMIX_TARGET_TRIPLE})
# lld links for any target; the cross packages' binutils are not needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -fuse-ld=lld)

# Libraries and headers of the target come from its root only; programs
# (cmake, python, the LLVM tools) from the host.  CMake packages from the
# root first, then from the prefixes a project names (an install of this
# library for the target, say).  pkg-config reads the target's own files:
# Debian's multiarch arm64 packages (libdw-dev:arm64, ...) put them here.
set(CMAKE_FIND_ROOT_PATH ${ORMIX_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
#
# ORMIX_TARGET_PACKAGES_ROOT names instead a folder into which the target's
# Debian packages were unpacked (dpkg-deb -x; scripts/test --aarch64 puts
# elfutils there for ormix-trace): its libraries, headers and pkg-config
# files are found there, beside the sysroot's libc.
set(ORMIX_TARGET_PACKAGES_ROOT "" CACHE PATH
    "A root of the target's unpacked Debian packages (elfutils), beside the sysroot")
# CMake reads this file again for each of its compiler checks, in the same
# process: they get the same root, so that the environment stays this one.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORMIX_TARGET_PACKAGES_ROOT)
if(ORMIX_TARGET_PACKAGES_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORMIX_TARGET_PACKAGES_ROOT})
  set(ENV{PKG_CONFIG_LIBDIR} ${ORMIX_TARGET_PACKAGES_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ORMIX_TARGET_PACKAGES_ROOT})
  # A program linked against them runs with them on its library path.
  if(ORMIX_TARGET_EMULATOR)
    set(ORMIX_TARGET_PACKAGES_EMULATOR ${ORMIX_TARGET_EMULATOR} -E
        LD_LIBRARY_PATH=${ORMIX_TARGET_PACKAGES_ROOT}/usr/lib/aarch64-linux-gnu:${ORMIX_TARGET_PACKAGES_ROOT}/lib/aarch64-linux-gnu)
  endif()
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
endif()
