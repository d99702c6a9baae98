# libFuzzer programs, one per fuzz target (tests/fuzz), clang only. scripts/fuzz builds them
# instrumented for fuzzing; scripts/test builds them in its sanitized test build, uninstrumented,
# so that they keep compiling and linking with that clang (the test run replays their inputs).
option(TAVO_FUZZ "Build the libFuzzer programs (clang only)" OFF)
# Off: no file is instrumented for libFuzzer's coverage and no sanitizer is added here; the
# programs only link libFuzzer's driver, and run their inputs once rather than fuzz.
option(TAVO_FUZZ_INSTRUMENT "Instrument every file for fuzzing (coverage, and the sanitizers below)" ON)
# Off for a build that only checks that the programs compile and run their inputs (scripts/fuzz
# --check): the sanitizers' instrumentation is most of its compile and link time, and the normal
# test run replays the same inputs under the sanitizers already.
option(TAVO_FUZZ_SANITIZE "Build the libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer" ON)

if(TAVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVO_FUZZ needs clang (libFuzzer); configure with CXX=clang++-16")
    endif()
    # For fuzzing, everything is instrumented for coverage, and the sanitizers turn faults into
    # crashes that libFuzzer keeps; warnings do not fail that build, which only looks for faults.
    # Uninstrumented, the build's own flags hold, warnings as errors included.
    if(TAVO_FUZZ_INSTRUMENT AND TAVO_FUZZ_SANITIZE)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
            -fno-omit-frame-pointer -Wno-error)
        add_link_options(-fsanitize=address,undefined)
    elseif(TAVO_FUZZ_INSTRUMENT)
        add_compile_options(-fsanitize=fuzzer-no-link -Wno-error)
    endif()
endif()

# fuzz_<name>: the libFuzzer program that feeds its inputs to tavo::fuzz::<entry>. Built only when
# named (scripts/fuzz names the ones it runs): the programs differ only in the entry their one
# line calls, while each link writes a copy of the whole application, about 3 seconds apiece.
# Every target's code is in tavo_fuzz_targets, which the test build compiles and replays anyway.
function(tavo_add_fuzzer name entry)
    add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzerMain.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE TAVO_FUZZ_ENTRY=${entry})
    target_link_libraries(fuzz_${name} PRIVATE tavo_fuzz_targets)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
