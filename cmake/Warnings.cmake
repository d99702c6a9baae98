# The warnings are on for every build; turning them into errors is a choice (TAVO_WERROR) that
# scripts/test and CI make. As a default it would stop anyone whose compiler warns where ours does
# not: GCC 12 at -O2 reports false -Warray-bounds and -Wrestrict inside the standard library.
add_compile_options(-Wall -Wextra)
if(TAVO_WERROR)
    add_compile_options(-Werror)
endif()
# GCC 12 reports false overlaps and out-of-bounds copies inside std::string at -O2/-O3 wherever
# it inlines a text put in front of a string ("/ " + text) or a short literal assigned to one
# (GCC bugs 105329, 105651): -Wrestrict, -Wstringop-overflow, -Wstringop-overread and
# -Warray-bounds name a memcpy of the standard library with a size near 2^63, or past a string's
# own short buffer, in whichever file the inliner happens to pick. The warnings say nothing about
# our code there; GCC 13 and clang still check it, and the sanitized tests check every access as
# it runs. Only the optimised builds inline that far: the unoptimised one keeps these warnings,
# and its compile commands stay as they were.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow> $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>
        $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>)
endif()
