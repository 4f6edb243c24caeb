# MOXEL_SANITIZE builds the program, its tests, tools and benchmarks with
# AddressSanitizer and UndefinedBehaviorSanitizer. The first report stops the
# program, so a test that meets one fails.
option(MOXEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(MOXEL_SANITIZE)
  set(moxel_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${moxel_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${moxel_sanitizers})
endif()
