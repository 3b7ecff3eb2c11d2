# Sourced by the scripts here: makes sure the tools a build needs are on the
# machine.  As root on Debian the missing packages are installed; anywhere
# else the script stops and names them.

# command, file or file pattern  Debian package
ORMIX_DEPS_BUILD=(
  "cmake cmake"
  "ninja ninja-build"
  "g++ g++"
  "clang-14 clang-14"
  "python3 python3"
)
ORMIX_DEPS_TEST=(
  "/usr/lib/llvm-14/bin/FileCheck llvm-14-tools"
  "/usr/lib/llvm-14/build/utils/lit/lit.py llvm-14-tools"
  "/usr/include/elfutils/libdw.h libdw-dev"
  "/usr/include/libelf.h libelf-dev"
  "/usr/lib/llvm-14/bin/llvm-readelf llvm-14"
  "/usr/lib/llvm-14/lib/cmake/llvm/LLVMConfig.cmake llvm-14-dev"
  "/usr/include/gtest/gtest.h libgtest-dev"
  "pkg-config pkgconf"
  "gdb gdb"
  "/usr/lib/llvm-14/bin/ld.lld lld-14"
  "/usr/lib/llvm-14/lib/libunwind.so.1 libunwind-14"
  "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev"
  "qemu-x86_64-static qemu-user-static"
)
ORMIX_DEPS_VALGRIND=("valgrind valgrind")
ORMIX_DEPS_LIBUNWIND=("/usr/lib/llvm-14/lib/libunwind.so.1 libunwind-14")
# Cross-building for aarch64 and running its programs under qemu-user
# (scripts/test --aarch64): the target's libc, libgcc_s and libstdc++ (for
# GoogleTest, built from its sources), and gdb for the target.
ORMIX_DEPS_AARCH64=(
  "/usr/aarch64-linux-gnu/lib/libc.so.6 libc6-dev-arm64-cross"
  "/usr/aarch64-linux-gnu/lib/crti.o libc6-dev-arm64-cross"
  "/usr/lib/gcc-cross/aarch64-linux-gnu/12/crtbeginS.o libgcc-12-dev-arm64-cross"
  "/usr/aarch64-linux-gnu/lib/libgcc_s.so.1 libgcc-s1-arm64-cross"
  "/usr/lib/gcc-cross/aarch64-linux-gnu/12/libstdc++.so libstdc++-12-dev-arm64-cross"
  "qemu-aarch64-static qemu-user-static"
  "gdb-multiarch gdb-multiarch"
  "aarch64-linux-gnu-g++ g++-aarch64-linux-gnu"
  "/usr/src/googletest/CMakeLists.txt googletest"
)
# ormix-trace built for aarch64 needs the target's elfutils: Debian's arm64
# packages, unpacked into a root of their own (ormix_unpack_target_packages)
# rather than installed.  Installed through multiarch, these Multi-Arch: same
# packages would pull the host's own libc6, liblzma5, zlib1g and their
# dependants up to the archive's versions whenever the host is behind it.
ORMIX_TARGET_PACKAGES_AARCH64=(libdw-dev libdw1 libelf-dev libelf1 zlib1g zlib1g-dev liblzma5 liblzma-dev libbz2-1.0
  # LLVM's libunwind for the target, which the tests' second unwinder leg
  # preloads into the emulated programs: the host's libunwind-14 is x86-64.
  # It needs only libc and its loader, which the cross sysroot has.
  libunwind-14)
# The IR verifier built for aarch64 needs the target's LLVM 14, unpacked the
# same way: its CMake package and headers (llvm-14-dev; the package checks
# that the files it names are there, some in llvm-14-linker-tools),
# libLLVM-14.so (libllvm14) and what that needs beyond the cross sysroot,
# and opt-14 (llvm-14), which loads the plugin in the tests.
ORMIX_TARGET_PACKAGES_AARCH64_LLVM=(llvm-14-dev llvm-14-linker-tools libllvm14 llvm-14 libffi8 libedit2 libbsd0 libmd0 libtinfo6 libxml2
                                    libicu72 libz3-4)
ORMIX_DEPS_BENCH=("/usr/include/benchmark/benchmark.h libbenchmark-dev")
# ormix-trace's benchmark (scripts/bench --tool): the tool's own build needs.
ORMIX_DEPS_TOOL=(
  "/usr/include/elfutils/libdw.h libdw-dev"
  "/usr/include/libelf.h libelf-dev"
  "pkg-config pkgconf"
)
# scripts/package: the package build (debian/control's Build-Depends, with
# the build's), lintian, and what its steps run (FileCheck, pkg-config, gdb;
# git copies the tree).
ORMIX_DEPS_PACKAGE=(
  "dpkg-buildpackage dpkg-dev"
  "dh debhelper"
  "lintian lintian"
  "/usr/include/elfutils/libdw.h libdw-dev"
  "/usr/include/libelf.h libelf-dev"
  "pkg-config pkgconf"
  "/usr/lib/llvm-14/bin/FileCheck llvm-14-tools"
  "/usr/lib/llvm-14/lib/cmake/llvm/LLVMConfig.cmake llvm-14-dev"
  "gdb gdb"
  "git git"
)

ormix_have() {
  case "$1" in
    /*) compgen -G "$1" >/dev/null ;; # a path, or a pattern of paths
    *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

# ormix_ensure_deps LIST...: each LIST names an array above.
ormix_ensure_deps() {
  local missing=() list entry
  for list in "$@"; do
    local all="${list}[@]"
    for entry in "${!all}"; do
      ormix_have "${entry% *}" || missing+=("${entry#* }")
    done
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing: ${missing[*]}" >&2
    # apt and dpkg are chatty even when asked to be quiet: their output is
    # shown only when the install fails.
    local aptlog
    aptlog=$(mktemp)
    if ! { DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
           DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
         >"$aptlog" 2>&1; then
      cat "$aptlog" >&2
      rm -f "$aptlog"
      echo "could not install: ${missing[*]}" >&2
      exit 1
    fi
    rm -f "$aptlog"
  else
    echo "missing tools; install these Debian packages: ${missing[*]}" >&2
    exit 1
  fi
}

# ormix_unpack_target_packages ARCH ROOT PACKAGE...: Debian's ARCH builds of
# the PACKAGEs, downloaded (apt-get download) and unpacked (dpkg-deb -x)
# into ROOT; nothing is installed, and the host's packages stay as they
# are.  As root, ARCH is added to dpkg's architectures where it is missing,
# so that apt knows its packages.  Done again only when the list changes.
ormix_unpack_target_packages() {
  local arch=$1 dest=$2
  shift 2
  local want="$arch $*"
  [ -f "$dest/.packages" ] && [ "$(cat "$dest/.packages")" = "$want" ] && return 0
  local asroot=0
  [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1 && asroot=1
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    if [ $asroot -eq 0 ]; then
      echo "the $arch packages need dpkg's $arch architecture; as root: dpkg --add-architecture $arch && apt-get update" >&2
      exit 1
    fi
    dpkg --add-architecture "$arch"
  fi
  local debs log
  debs=$(mktemp -d)
  log=$(mktemp)
  # As root, apt downloads into the private folder as root, not as its own
  # user (saying so in the log, shown only when it fails).
  local names=("${@/%/:$arch}")
  echo "unpacking into $dest: ${names[*]}" >&2
  if ! (cd "$debs" && apt-get download -qq "${names[@]}") >"$log" 2>&1; then
    # A fresh architecture, or old lists: read them again, then retry.
    if [ $asroot -eq 0 ] || ! { DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
                                (cd "$debs" && apt-get download -qq "${names[@]}"); } >"$log" 2>&1; then
      cat "$log" >&2
      rm -rf "$debs" "$log"
      echo "could not download: ${names[*]}" >&2
      exit 1
    fi
  fi
  rm -rf "$dest"
  mkdir -p "$dest"
  local deb
  for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$dest"
  done
  echo "$want" >"$dest/.packages"
  rm -rf "$debs" "$log"
}
