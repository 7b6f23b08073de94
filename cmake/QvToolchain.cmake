# Linker and debug information: most of a clean build's time that is not compiling goes into
# linking two dozen large test binaries and writing debug information nobody reads in CI.

# The fastest linker the machine has: mold, then lld, then gold, else the compiler's default.
set(QV_LINKER "auto" CACHE STRING "Linker: auto, mold, lld, gold or default")
if(NOT QV_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  if(QV_LINKER STREQUAL "auto")
    set(_qv_candidates mold lld gold)
  else()
    set(_qv_candidates ${QV_LINKER})
  endif()
  set(_qv_linker "")
  foreach(_ld ${_qv_candidates})
    string(MAKE_C_IDENTIFIER "QV_HAS_LD_${_ld}" _var)
    check_linker_flag(CXX "-fuse-ld=${_ld}" ${_var})
    if(${_var})
      set(_qv_linker ${_ld})
      break()
    endif()
  endforeach()
  if(_qv_linker)
    add_link_options(-fuse-ld=${_qv_linker})
    message(STATUS "Linking with ${_qv_linker}")
  elseif(NOT QV_LINKER STREQUAL "auto")
    message(FATAL_ERROR "QV_LINKER=${QV_LINKER} is not usable with ${CMAKE_CXX_COMPILER}")
  endif()
endif()

# "lines" keeps line tables only: enough for sanitizer reports and backtraces with file and
# line, a fraction of full information to write and link. Empty keeps the build type's.
set(QV_DEBUG_INFO "" CACHE STRING "Debug information: empty (the build type's), lines or none")
if(QV_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(QV_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(NOT QV_DEBUG_INFO STREQUAL "")
  message(FATAL_ERROR "QV_DEBUG_INFO must be empty, lines or none, not '${QV_DEBUG_INFO}'")
endif()
