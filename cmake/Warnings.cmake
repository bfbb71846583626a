# Warning flags shared by every target of the package.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-sign-compare
                    -Wno-missing-field-initializers)
