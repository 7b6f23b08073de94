# Unity builds: a target's sources are compiled a few at a time in one translation unit, so the
# headers they share (our own, SDL, GoogleTest, JSON) are parsed and their templates
# instantiated and compiled once a batch rather than once a file. That is most of a clean
# build's time. QV_UNITY_BUILD names what builds this way: "tests" (the test binaries), "all"
# (the engine and game libraries as well) or OFF. Sources of one target must then not define
# the same name in their anonymous namespaces.
set(QV_UNITY_BUILD "OFF" CACHE STRING "Unity builds: OFF, tests or all")
set_property(CACHE QV_UNITY_BUILD PROPERTY STRINGS OFF tests all)
set(QV_UNITY_BATCH 8 CACHE STRING "Sources a unity batch holds")
function(qv_unity target kind)
  if(QV_UNITY_BUILD STREQUAL "all" OR (QV_UNITY_BUILD STREQUAL "tests" AND kind STREQUAL "tests"))
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
  endif()
endfunction()

# qv_module(NAME DIR DEPS...): one static library per engine or game folder, from every
# source in that folder. Each module builds on its own, so a broken module does not stop
# work on the others.
function(qv_module name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    qv_unity(${name} modules)
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# Flags for the tests' own code (not the engine and game they test), for example -O0: the test
# sources are half of a clean build, and their code only drives what they test. The tests'
# precompiled headers take the same flags, so that the compiler accepts them.
set(QV_TEST_CODE_FLAGS "" CACHE STRING "Extra compile flags for test sources only, e.g. -O0")
function(qv_test_code_flags target)
  if(QV_TEST_CODE_FLAGS AND TARGET ${target})
    separate_arguments(_flags UNIX_COMMAND "${QV_TEST_CODE_FLAGS}")
    target_compile_options(${target} PRIVATE ${_flags})
  endif()
endfunction()

# qv_test(NAME DIR DEPS...): one GoogleTest binary from every test source in a tests folder.
function(qv_test name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  qv_test_code_flags(${name})
  qv_unity(${name} tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # LP_NUM_THREADS=0: Mesa's software OpenGL draws on the calling thread. Its worker threads
  # were still winding down when the leak checker stopped the world at a sanitizer build's
  # exit, and the checker's tracer crashed on them now and then.
  # The environment rides on `cmake -E env` as the binary's launcher: gtest_discover_tests
  # would split a list given as the ENVIRONMENT property into separate properties.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;SDL_VIDEODRIVER=offscreen;LP_NUM_THREADS=0;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;QV_SHARE_DIR=${QV_SHARE_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
