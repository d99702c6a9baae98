add_compile_options(-Wall -Wextra -Werror)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2/-O3 (GCC bug 105329); the
# warning would fail optimised builds on correct code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
