# Precompiled headers. Most of the compile time went into parsing the same few heavy headers
# (nlohmann/json, GoogleTest, the standard library) again in every source file, so those are
# parsed once per family of targets whose flags agree. Only stable third-party and standard
# headers go in here, never our own: a change to one of ours must not rebuild everything.
option(QV_PCH "Precompile the heavy standard and third-party headers" ON)

# The standard headers most of our sources include (directly or through our headers).
set(QV_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <random>
  <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)

# Whether TARGET compiles sources of its own (a module folder without any is an interface).
function(_qv_pch_compiles target out)
  set(${out} FALSE PARENT_SCOPE)
  if(QV_PCH AND TARGET ${target})
    get_target_property(_type ${target} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# qv_precompile(TARGET HEADERS...): TARGET precompiles HEADERS for its own sources.
function(qv_precompile target)
  _qv_pch_compiles(${target} _yes)
  if(_yes)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# qv_pch_family(NAME LIBS <libs...> HEADERS <headers...>): a precompiled header that targets
# linking the same LIBS share (qv_reuse_pch). GCC takes a precompiled header only when the
# macros it depends on (NDEBUG, _REENTRANT, GTEST_*) and the code generation flags match, so a
# family is built with the usage requirements of LIBS; targets adding their own definitions on
# top of those may still share it.
function(qv_pch_family name)
  if(NOT QV_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS;HEADERS")
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Builds the shared precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${stub})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

# qv_reuse_pch(TARGET FAMILY): TARGET's sources use FAMILY's precompiled header.
function(qv_reuse_pch target family)
  _qv_pch_compiles(${target} _yes)
  if(_yes)
    target_precompile_headers(${target} REUSE_FROM ${family})
  endif()
endfunction()
