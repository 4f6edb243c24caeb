# MOXEL_FUZZ (clang) also makes each fuzz target of tests/fuzz a libFuzzer
# program, and builds the code they reach with the coverage libFuzzer follows.
option(MOXEL_FUZZ "Build libFuzzer programs for the fuzz targets (clang)" OFF)

if(MOXEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MOXEL_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
