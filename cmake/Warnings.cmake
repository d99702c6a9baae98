# The warnings are on for every build; turning them into errors is a choice (TAVO_WERROR) that
# scripts/test and CI make. As a default it would stop anyone whose compiler warns where ours does
# not: GCC 12 at -O2 reports false -Warray-bounds and -Wrestrict inside the standard library.
add_compile_options(-Wall -Wextra)
if(TAVO_WERROR)
    add_compile_options(-Werror)
endif()
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2/-O3 (GCC bug 105329); the
# warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
