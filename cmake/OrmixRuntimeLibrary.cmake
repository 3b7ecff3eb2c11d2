# ormix_runtime_library(<name> [TRACE_WRITER <source>] [HARDENED <bool>])
#
# Builds the shared library <name> from the exception runtime (soc/runtime/)
# and the host-only sources (lit-test/libormix_support/), with the flags,
# export map and link of libormix_support.so.  TRACE_WRITER is the source of
# the trace writer (soc/runtime/trace.cpp by default; the benchmark builds
# copies with other writers); HARDENED (ORMIX_HARDENING by default) adds the
# hardening flags of ormix_harden.  The shipped library adds its version,
# header and install rules to the target.
#
# The flags of the runtime's objects, also used by the unit tests' copies of
# the interpreter and the writer, are the interface target
# ormix_runtime_flags.
include_guard(GLOBAL)

set(ORMIX_RUNTIME_DIR ${CMAKE_CURRENT_LIST_DIR}/../soc/runtime)
set(ORMIX_HOST_DIR ${CMAKE_CURRENT_LIST_DIR}/../lit-test/libormix_support)
cmake_path(NORMAL_PATH ORMIX_RUNTIME_DIR)
cmake_path(NORMAL_PATH ORMIX_HOST_DIR)
# The export list: one version node, exactly the five entry points.
set(ORMIX_EXPORTS_MAP ${ORMIX_HOST_DIR}/ormix_support.map)

# The runtime's own frames carry call-frame information and no personality:
# no C++ exceptions, no RTTI, unwind tables on; nothing is exported but what
# the export map names.  In the undefined-behaviour test mode the objects
# are instrumented, and the library links the sanitizer's runtime.
add_library(ormix_runtime_flags INTERFACE)
target_compile_options(ormix_runtime_flags INTERFACE
    -fno-exceptions -fno-rtti -funwind-tables -fasynchronous-unwind-tables
    -fvisibility=hidden ${ORMIX_WARNINGS})
target_compile_features(ormix_runtime_flags INTERFACE cxx_std_17)
target_include_directories(ormix_runtime_flags INTERFACE ${ORMIX_RUNTIME_DIR})
if(ORMIX_UBSAN)
  target_compile_options(ormix_runtime_flags INTERFACE ${ORMIX_UBSAN_FLAGS})
  target_link_options(ormix_runtime_flags INTERFACE ${ORMIX_UBSAN_FLAGS})
endif()

function(ormix_runtime_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TRACE_WRITER;HARDENED" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ormix_runtime_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT DEFINED arg_TRACE_WRITER)
    set(arg_TRACE_WRITER ${ORMIX_RUNTIME_DIR}/trace.cpp)
  endif()
  if(NOT DEFINED arg_HARDENED)
    set(arg_HARDENED ${ORMIX_HARDENING})
  endif()

  add_library(${name} SHARED
      ${ORMIX_RUNTIME_DIR}/ormix_personality.cpp
      ${ORMIX_RUNTIME_DIR}/exception_table.cpp
      ${arg_TRACE_WRITER}
      ${ORMIX_RUNTIME_DIR}/output.cpp
      ${ORMIX_HOST_DIR}/ormix_terminate.cpp
      ${ORMIX_HOST_DIR}/ormix_time.cpp)
  target_link_libraries(${name} PRIVATE ormix_runtime_flags)
  # Linked by the C driver, with libgcc_s named explicitly: nothing of the
  # C++ runtime is needed, and nothing of it may be pulled in.
  set_target_properties(${name} PROPERTIES
      LINKER_LANGUAGE C
      LINK_DEPENDS ${ORMIX_EXPORTS_MAP})
  target_link_options(${name} PRIVATE
      -Wl,--version-script=${ORMIX_EXPORTS_MAP} -Wl,--no-undefined -Wl,--as-needed)
  target_link_libraries(${name} PRIVATE gcc_s)
  if(arg_HARDENED)
    ormix_harden(${name})
  endif()
endfunction()
