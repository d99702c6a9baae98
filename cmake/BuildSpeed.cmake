# What keeps a cold build short on a small machine.
#
# Precompiled headers: nlohmann's JSON header and the standard headers that nearly every file of
# ours includes come to some 140,000 lines per translation unit, read again for each of several
# hundred files (nearly half of a model file's compile time). They are compiled once; every
# library of ours reuses that one header (a single precompiled header, not one per target). Only
# outside headers go in, so a file that forgets an include of ours still fails to build.
#
# Linking: every test executable links all of the application's libraries with sanitizer
# instrumentation; LLVM's linker does that several times faster than the default one.

option(TAVO_PRECOMPILED_HEADERS "Precompile the outside headers that nearly every file includes" ON)

set(TAVO_PRECOMPILED_HEADER_LIST
    <nlohmann/json.hpp>
    <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <set> <string>
    <string_view> <unordered_map> <utility> <vector>)

# -pthread for every file alike: it defines _REENTRANT, which the standard headers test, and some
# libraries' flags bring it while others' do not; a header made without it is refused by files
# compiled with it.
add_compile_options(-pthread)

# The header is made in a target of its own, compiled without any definition of a target of ours:
# GCC refuses a precompiled header made under a -D that the file using it lacks.
if(TAVO_PRECOMPILED_HEADERS)
    file(WRITE ${CMAKE_BINARY_DIR}/tavo_precompiled.cpp "// Makes the shared precompiled header.\n")
    add_library(tavo_precompiled STATIC ${CMAKE_BINARY_DIR}/tavo_precompiled.cpp)
    target_link_libraries(tavo_precompiled PRIVATE nlohmann_json::nlohmann_json)
    target_precompile_headers(tavo_precompiled PRIVATE ${TAVO_PRECOMPILED_HEADER_LIST})
endif()

# tavo_precompile(<target>): <target>'s files start from the shared precompiled header.
function(tavo_precompile target)
    if(TAVO_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM tavo_precompiled)
    endif()
endfunction()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVO_HAVE_LLD)
if(TAVO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
