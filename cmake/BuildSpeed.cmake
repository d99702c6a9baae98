# What keeps a cold build short on a small machine.
#
# Precompiled headers: nlohmann's JSON header and the standard headers that nearly every file of
# ours includes come to some 140,000 lines per translation unit, read again for each of several
# hundred files (nearly half of a model file's compile time). They are compiled once; every
# library of ours reuses that one header (a single precompiled header, not one per target). Only
# outside headers go in, so a file that forgets an include of ours still fails to build.
#
# nlohmann's JSON header: its two string literal operators (_json, _json_pointer) are plain inline
# functions whose bodies call the parser, so every file that includes the header instantiates the
# whole parser at its end, whether it parses anything or not: a quarter to a half of a small file's
# compile time, with or without the precompiled header, in every file of ours. None of our files
# uses those literals, so the build reads a copy of the installed header made without them (below).
#
# Linking: every test executable links all of the application's libraries with sanitizer
# instrumentation; LLVM's linker does that several times faster than the default one.

option(TAVO_PRECOMPILED_HEADERS "Precompile the outside headers that nearly every file includes" ON)

# Unity build: each library compiles its files in batches of thirty-two, one translation unit a
# batch. Most of a file's compile time is code generation for the templates it instantiates (shared
# pointers, functions, the model class builder, the JSON library), done again in every file that
# uses them; a batch generates each once. Batches of eight took about a third less CPU time than
# files alone, and batches of sixteen a sixth less again (the platform and model libraries, cold,
# side by side on one machine: 674 against 805 CPU seconds); batches of thirty-two a fifth less
# again (the platform library 71.6 against 58.5 CPU seconds, the request screens 84.5 against 64.4).
# The price: a file's internal names (anonymous namespace, static functions) share a batch with
# its neighbours', so two files of a library may not give one internal name to two different
# things. A redefinition stops the build; an overload of the same name with other parameters does
# not, and a call may then pick the neighbour's function, so a helper's name says what it is for
# (or the helper lives in one header). TAVO_UNITY_BATCH_SIZE sets the size, for measuring.
option(TAVO_UNITY_BUILD "Compile each library's files in batches (unity build)" ON)
if(TAVO_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(TAVO_UNITY_BATCH_SIZE 32 CACHE STRING "Files compiled together in one unity batch")
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TAVO_UNITY_BATCH_SIZE})
    # A type of a file's anonymous namespace used in one of its own classes is fine in a file
    # compiled alone; in a batch GCC takes the file for a header and warns.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

# The copy of nlohmann/json.hpp without its literal operators, in build/generated/json; its other
# headers still come from the installed library. Remade when the installed header changes; if a
# version of the library lays the literals out otherwise, the installed header is used as it is.
get_target_property(_tavo_json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
find_file(TAVO_JSON_HEADER nlohmann/json.hpp PATHS ${_tavo_json_includes} NO_DEFAULT_PATH)
if(NOT TAVO_JSON_HEADER)
    find_file(TAVO_JSON_HEADER nlohmann/json.hpp)
endif()
if(TAVO_JSON_HEADER)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVO_JSON_HEADER})
    file(READ ${TAVO_JSON_HEADER} _tavo_json)
    set(_tavo_literals_begin "inline namespace literals\n{")
    set(_tavo_literals_end "}  // namespace literals")
    string(FIND "${_tavo_json}" "${_tavo_literals_begin}" _begin)
    string(FIND "${_tavo_json}" "${_tavo_literals_end}" _end)
    if(_begin GREATER 0 AND _end GREATER _begin)
        string(LENGTH "${_tavo_literals_end}" _endLength)
        math(EXPR _after "${_end} + ${_endLength}")
        string(SUBSTRING "${_tavo_json}" 0 ${_begin} _head)
        string(SUBSTRING "${_tavo_json}" ${_after} -1 _tail)
        # The global using-declarations that JSON_USE_GLOBAL_UDLS turns on name the operators.
        string(REGEX REPLACE "using nlohmann::literals::json_literals::operator \"\" _json(_pointer)?;" ""
            _tail "${_tail}")
        set(_tavo_json_dir ${CMAKE_BINARY_DIR}/generated/json)
        file(WRITE ${_tavo_json_dir}/json.hpp.new
            "// Made by the build from ${TAVO_JSON_HEADER} without its literal operators.\n"
            "${_head}${_tail}")
        # Copied only when it differs, so a new configure rebuilds nothing.
        configure_file(${_tavo_json_dir}/json.hpp.new ${_tavo_json_dir}/nlohmann/json.hpp COPYONLY)
        include_directories(BEFORE SYSTEM ${_tavo_json_dir})
    else()
        message(STATUS "nlohmann/json.hpp lays out its literals otherwise; the build uses it as it is")
    endif()
endif()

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
    # Written only when its text changes: a file written again at every configure is newer than
    # what was compiled from it, and the next build compiles it again.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tavo_precompiled.cpp
        CONTENT "// Makes the shared precompiled header.\n")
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

# LLVM's linker, the newest installed (from version 15 it packs relative relocations, see
# cmake/ProgramSize.cmake). Both compilers' drivers look for "ld.lld" first in the folders that -B
# names, so one there stands for the versioned program.
include(CheckLinkerFlag)
find_program(TAVO_LLD NAMES ld.lld-16 ld.lld)
if(TAVO_LLD)
    set(_tavo_linker_folder ${CMAKE_BINARY_DIR}/linker)
    file(MAKE_DIRECTORY ${_tavo_linker_folder})
    file(CREATE_LINK ${TAVO_LLD} ${_tavo_linker_folder}/ld.lld SYMBOLIC)
    set(TAVO_LLD_OPTIONS -B${_tavo_linker_folder}/ -fuse-ld=lld)
    check_linker_flag(CXX "${TAVO_LLD_OPTIONS}" TAVO_HAVE_LLD)
endif()
if(TAVO_HAVE_LLD)
    add_link_options(${TAVO_LLD_OPTIONS})
endif()
