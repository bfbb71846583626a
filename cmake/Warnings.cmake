# Warning flags shared by every target of the package.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-sign-compare
                    -Wno-missing-field-initializers)

# The sanitizer build that CI runs treats every warning as an error.
option(PKG_WERROR "Treat warnings as errors" OFF)
if(PKG_WERROR)
  add_compile_options(-Werror)
endif()
