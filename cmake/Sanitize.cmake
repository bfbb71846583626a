# Sanitizer and fuzzing instrumentation for the whole build.
if(PKG_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PKG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PKG_FUZZ needs clang")
  endif()
  # Coverage instrumentation for the code under fuzzing; the fuzz targets
  # themselves link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
