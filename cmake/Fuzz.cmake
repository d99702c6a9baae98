# libFuzzer programs, one per fuzz target (tests/fuzz). Only scripts/fuzz turns this on, with
# clang; the normal build replays the same targets' inputs through its test run instead.
option(TAVO_FUZZ "Build the libFuzzer programs (clang only)" OFF)
# Off for a build that only checks that the programs compile and run their inputs (scripts/fuzz
# --check): the sanitizers' instrumentation is most of its compile and link time, and the normal
# test run replays the same inputs under the sanitizers already.
option(TAVO_FUZZ_SANITIZE "Build the libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer" ON)

if(TAVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVO_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
    endif()
    # Everything is instrumented for coverage; the sanitizers turn faults into crashes that
    # libFuzzer keeps. Warnings stay on but do not fail this build: clang knows other warnings
    # than the compiler the project is held to.
    if(TAVO_FUZZ_SANITIZE)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
            -fno-omit-frame-pointer -Wno-error)
        add_link_options(-fsanitize=address,undefined)
    else()
        add_compile_options(-fsanitize=fuzzer-no-link -Wno-error)
    endif()
endif()

# fuzz_<name>: the libFuzzer program that feeds its inputs to tavo::fuzz::<entry>.
function(tavo_add_fuzzer name entry)
    add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzerMain.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE TAVO_FUZZ_ENTRY=${entry})
    target_link_libraries(fuzz_${name} PRIVATE tavo_fuzz_targets)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
