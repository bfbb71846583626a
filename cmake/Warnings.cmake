# Warning flags shared by every target of the package.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-sign-compare
                    -Wno-missing-field-initializers)

# The sanitizer build that CI runs treats every warning as an error.
option(PKG_WERROR "Treat warnings as errors" OFF)
if(PKG_WERROR)
  add_compile_options(-Werror)
endif()

# gcc 12's optimiser sees an overlapping copy inside libstdc++ wherever a
# literal is prepended to a temporary string ("x" + std::to_string(n)) and
# warns of it; the copy cannot overlap, and gcc 13 no longer warns.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
