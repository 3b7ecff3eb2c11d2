# ormix_support_add_program(<name> SOURCES <source>...
#                           [COMPILE_OPTIONS <option>...])
# ormix_support_add_plugin(<name> SOURCES <source>...
#                          [COMPILE_OPTIONS <option>...])
#
# ormix_support_add_program: the executable <name>, a compiled program.
# ormix_support_add_plugin: the MODULE library <name> (lib<name>.so), a
# plugin that a host loads with dlopen (a plain add_library(<name> MODULE
# x.ll) fails: CMake knows no language for .ll).  Each LLVM IR source (.ll)
# is compiled to an object by clang (the cache variable ORMIX_SUPPORT_CLANG,
# clang-14 unless it names another: the IR is LLVM 14's, typed pointers),
# with -fPIE (a plugin's with -fPIC) and the COMPILE_OPTIONS (-O2, say); any
# other source (C, say) is compiled as in any executable or module.  The
# target links ormix_support::ormix_support, which gives it the library's
# header directory, its rpath and -rdynamic.  The C compiler links it, so
# the project enables C.
#
# Installed with the CMake package, and defined as well for a project that
# takes the library in through add_subdirectory.
include_guard(GLOBAL)

# The sources of target <name>, each .ll compiled by clang with <pic>, in
# the variable <out>.
function(_ormix_support_ir_sources out function name pic)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "SOURCES;COMPILE_OPTIONS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "usage: ${function}(<name> SOURCES <source>... [COMPILE_OPTIONS <option>...])")
  endif()
  if(NOT CMAKE_C_COMPILER_LOADED)
    message(FATAL_ERROR "${function}(${name}): the target is linked by the C compiler; enable C in the project")
  endif()

  set(sources)
  foreach(source IN LISTS arg_SOURCES)
    if(NOT source MATCHES "\\.ll$")
      list(APPEND sources ${source})
      continue()
    endif()
    if(NOT ORMIX_SUPPORT_CLANG)
      find_program(ORMIX_SUPPORT_CLANG NAMES clang-14 HINTS /usr/lib/llvm-14/bin
          DOC "The clang that compiles the LLVM IR of ormix_support_add_program")
      if(NOT ORMIX_SUPPORT_CLANG)
        message(FATAL_ERROR "${function}(${name}): clang-14 not found; set ORMIX_SUPPORT_CLANG")
      endif()
    endif()
    # One object per source, under the target's own folder; a source
    # outside the current source folder keeps its path with ".." as "__".
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH object ${CMAKE_CURRENT_SOURCE_DIR} ${path})
    string(REPLACE ".." "__" object ${object})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/${object}.o)
    get_filename_component(folder ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    # A cross build's objects are for its target (the toolchain file's
    # compiler target).
    set(target)
    if(CMAKE_C_COMPILER_TARGET)
      set(target --target=${CMAKE_C_COMPILER_TARGET} -Wno-override-module)
    endif()
    add_custom_command(OUTPUT ${object}
        COMMAND ${ORMIX_SUPPORT_CLANG} -c ${pic} ${arg_COMPILE_OPTIONS} ${path} -o ${object} ${target}
        DEPENDS ${path}
        COMMENT "Compiling ${source} (LLVM IR) for ${name}"
        VERBATIM)
    list(APPEND sources ${object})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(ormix_support_add_program name)
  # PIE objects link into any executable, PIE or not.
  _ormix_support_ir_sources(sources ormix_support_add_program ${name} -fPIE ${ARGN})
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C)
  target_link_libraries(${name} PRIVATE ormix_support::ormix_support)
endfunction()

function(ormix_support_add_plugin name)
  _ormix_support_ir_sources(sources ormix_support_add_plugin ${name} -fPIC ${ARGN})
  add_library(${name} MODULE ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C)
  target_link_libraries(${name} PRIVATE ormix_support::ormix_support)
endfunction()
