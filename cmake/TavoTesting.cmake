# One test executable per folder of tests, so links stay few. CTest runs each executable as a few
# entries, each one process running every n-th test (GoogleTest's sharding): a process per test
# would spend most of a CI run starting processes (each costs 0.2 s or more under the sanitizers),
# while a single process per executable would leave the largest one running alone at the end.
# GoogleTest prints every test's name and outcome in its entry's output.
#
# As many entries per executable as the processors the build is given (at most 8): "nproc"
# counts those a CI runner or taskset hands over, where the machine itself may have more. At -j2,
# 2 shards finished a run of small executables fastest; more shards only add process starts (half
# a second of processor time each under the sanitizers).
#
# The tests run with "ctest -j" twice the processors: the application's tests start the program and
# the sandbox as processes of their own and wait on them in real time, for longer than they compute,
# and an entry that waits leaves its processor to another. Those executables ask for more entries
# than the default (ENTRIES), so their waits spread over the run, and start first (COST, CTest's
# order while it has no times of its own), so that none of them is left running alone at the end.
execute_process(COMMAND nproc OUTPUT_VARIABLE _tavo_cores OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _tavo_nproc_result ERROR_QUIET)
if(NOT _tavo_nproc_result EQUAL 0 OR NOT _tavo_cores MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT _tavo_cores QUERY NUMBER_OF_LOGICAL_CORES)
endif()
if(_tavo_cores GREATER 8)
    set(_tavo_cores 8)
elseif(_tavo_cores LESS 1)
    set(_tavo_cores 1)
endif()
set(TAVO_TEST_SHARDS ${_tavo_cores} CACHE STRING "How many CTest entries each test executable is split into")
set(_tavo_register_tests_script ${CMAKE_CURRENT_LIST_DIR}/TavoRegisterTests.cmake)
set(_tavo_run_test_entry ${CMAKE_CURRENT_LIST_DIR}/RunTestEntry.sh)

# Registers `target`'s tests with CTest as `entries` entries, "<target>.shard-<i>-of-<n>", each
# of CTest cost `cost`. The tests are counted from the built executable after each link.
#
# An entry's time limit: 900 s for an eighth of an executable's tests, and as much more as an
# entry holds more of them (a 2-core machine's entries hold a half each, and run on a slower
# machine). The limit only stops an entry that hangs: every wait of a test has its own bound. The
# application's tests drive whole rides and start the program and the sandbox as processes of
# their own, all under the sanitizers; an eighth of them takes 160 s on 2 quiet cores, and on an
# 8-core machine loaded about one and a half times over by other work every eighth ran past 300 s
# with between a half and nine tenths of its tests done.
function(tavo_add_test_shards target entries cost)
    math(EXPR _timeout "900 * 8 / ${entries}")
    set(_ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
    set(_include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -D TEST_TARGET=${target}
            -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D TEST_TIMEOUT=${_timeout}
            -D TEST_COST=${cost}
            -D SHARDS=${entries}
            -D CTEST_FILE=${_ctest_file}
            -D RUN_ENTRY=${_tavo_run_test_entry}
            -P ${_tavo_register_tests_script}
        BYPRODUCTS ${_ctest_file}
        VERBATIM)
    # Before the first build there is nothing to count; one failing entry says so.
    file(WRITE ${_include_file}
        "if(EXISTS \"${_ctest_file}\")\n"
        "    include(\"${_ctest_file}\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include_file})
endfunction()

# tavo_add_test_folder(<name> [LIBS <library>...] [ENTRIES <n>] [COST <c>]): one test executable of
# every .cpp file under the folder. ENTRIES, when more than the default, splits it into more
# entries; COST starts them before the others.
function(tavo_add_test_folder name)
    cmake_parse_arguments(ARG "" "ENTRIES;COST" "LIBS" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A folder whose library has no tests yet builds no test program (its first test adds it).
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE tavo_test_support ${ARG_LIBS} GTest::gmock_main)
    target_precompile_headers(${name} REUSE_FROM tavo_test_support)
    set(_entries ${TAVO_TEST_SHARDS})
    if(ARG_ENTRIES AND ARG_ENTRIES GREATER _entries)
        set(_entries ${ARG_ENTRIES})
    endif()
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    tavo_add_test_shards(${name} ${_entries} ${ARG_COST})
endfunction()
