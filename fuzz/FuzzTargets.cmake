# Included by the main tree. The fuzz targets build with clang as a project of
# their own (this folder's CMakeLists.txt) under the target `murvane_fuzz`,
# which `all` leaves out; once built, their short runs are part of this
# tree's tests.

if(NOT DEFINED MURVANE_FUZZ_COMPILER)
  find_program(clangxx NAMES clang++ clang++-14)
  set(compiler "")
  if(clangxx)
    # libFuzzer ships with clang's run-time libraries (libclang-rt-14-dev),
    # which a bare clang lacks: a one-line target tells.
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe)
    file(WRITE ${probe}.cpp
      "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
    execute_process(
      COMMAND ${clangxx} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(compiler ${clangxx})
    endif()
  endif()
  set(MURVANE_FUZZ_COMPILER "${compiler}" CACHE INTERNAL "clang++ able to build libFuzzer targets")
endif()

if(NOT MURVANE_FUZZ_COMPILER)
  message(STATUS "No clang with libFuzzer: the fuzz targets are left out")
  return()
endif()

include(ExternalProject)
ExternalProject_Add(murvane_fuzz
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${MURVANE_FUZZ_COMPILER}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  EXCLUDE_FROM_ALL TRUE)

set(fuzz_tests ${CMAKE_BINARY_DIR}/fuzz/CTestTestfile.cmake)
file(WRITE ${CMAKE_BINARY_DIR}/FuzzTests.cmake
  "if(EXISTS \"${fuzz_tests}\")\n  include(\"${fuzz_tests}\")\nendif()\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/FuzzTests.cmake)
