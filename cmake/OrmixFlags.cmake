# The compile and link settings that the project's targets share: warnings
# (ORMIX_WARNINGS) and the hardening of what the project ships
# (ormix_harden).  Included by the top-level CMakeLists.txt, and by fuzz/
# when that folder is configured as a project of its own.

# Every target's warnings: the library, its tests and fuzzer, and the tool.
# A format string that does not match its arguments is an error: trace and
# report lines are compared byte for byte.
set(ORMIX_WARNINGS -Wall -Wextra -Werror=format)

# Stack canaries, checked libc calls, indirect-branch landing marks
# (endbr64 on x86-64, bti c on aarch64, with return addresses signed by PAC
# there), read-only relocations bound at load, and a stack that cannot be
# executed.  _FORTIFY_SOURCE needs the optimiser, so it is left out of the
# build types that do not optimise; -U first, for a compiler that defines it
# by default.
set(ORMIX_OPTIMISED_CONFIGS Release RelWithDebInfo MinSizeRel)
string(JOIN "," ORMIX_OPTIMISED_CONFIGS_GENEX ${ORMIX_OPTIMISED_CONFIGS})
# The target's own control-flow protection: -fcf-protection is x86's only.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(ORMIX_CONTROL_FLOW_FLAGS -mbranch-protection=standard)
else()
  set(ORMIX_CONTROL_FLOW_FLAGS -fcf-protection=full)
endif()
set(ORMIX_HARDENING_COMPILE_FLAGS
    -fstack-protector-strong ${ORMIX_CONTROL_FLOW_FLAGS}
    "$<$<CONFIG:${ORMIX_OPTIMISED_CONFIGS_GENEX}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
set(ORMIX_HARDENING_LINK_FLAGS -Wl,-z,relro,-z,now -Wl,-z,noexecstack)

# Stack clash protection: a frame larger than a page is touched a page at a
# time as it is allocated, so that no frame steps over the guard page below
# the stack into other memory.  Where the compiler takes the option, for
# each language (clang-14 takes it for aarch64 too, but emits no probes
# there).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fstack-clash-protection ORMIX_CXX_STACK_CLASH_PROTECTION)
if(ORMIX_CXX_STACK_CLASH_PROTECTION)
  list(APPEND ORMIX_HARDENING_COMPILE_FLAGS $<$<COMPILE_LANGUAGE:CXX>:-fstack-clash-protection>)
endif()
if(CMAKE_C_COMPILER_LOADED)
  include(CheckCCompilerFlag)
  check_c_compiler_flag(-fstack-clash-protection ORMIX_C_STACK_CLASH_PROTECTION)
  if(ORMIX_C_STACK_CLASH_PROTECTION)
    list(APPEND ORMIX_HARDENING_COMPILE_FLAGS $<$<COMPILE_LANGUAGE:C>:-fstack-clash-protection>)
  endif()
endif()

# ormix_harden(<target>...): the hardening flags on each target, whether or
# not ORMIX_HARDENING is on (callers decide).
function(ormix_harden)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${ORMIX_HARDENING_COMPILE_FLAGS})
    target_link_options(${target} PRIVATE ${ORMIX_HARDENING_LINK_FLAGS})
  endforeach()
endfunction()
