# One test executable per folder of tests, so links stay few. CTest runs each executable as a few
# entries, each one process running every n-th test (GoogleTest's sharding): a process per test
# would spend most of a CI run starting processes (each costs 0.2 s or more under the sanitizers),
# while a single process per executable would leave the largest one running alone at the end.
# GoogleTest prints every test's name and outcome in its entry's output.
#
# As many entries per executable as the machine has cores (at most 8), since the tests run with
# "ctest -j <cores>": at -j2, 2 shards finished the whole run fastest (about 13 s, against 17 s for
# 4 and 20 s for 8, and minutes for a process per test); more shards only add process starts.
cmake_host_system_information(RESULT _tavo_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(_tavo_cores GREATER 8)
    set(_tavo_cores 8)
elseif(_tavo_cores LESS 1)
    set(_tavo_cores 1)
endif()
set(TAVO_TEST_SHARDS ${_tavo_cores} CACHE STRING "How many CTest entries each test executable is split into")
set(_tavo_register_tests_script ${CMAKE_CURRENT_LIST_DIR}/TavoRegisterTests.cmake)
# An entry's time limit: 300 s for an eighth of an executable's tests, and as much more as an
# entry holds more of them (a 2-core machine's entries hold a half each, and run on a slower
# machine): the application's tests drive whole rides, some for a minute under the sanitizers.
math(EXPR _tavo_test_timeout "300 * 8 / ${TAVO_TEST_SHARDS}")

# Registers `target`'s tests with CTest as TAVO_TEST_SHARDS entries, "<target>.shard-<i>-of-<n>".
# The tests are counted from the built executable after each link.
function(tavo_add_test_shards target)
    set(_ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
    set(_include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -D TEST_TARGET=${target}
            -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D TEST_TIMEOUT=${_tavo_test_timeout}
            -D SHARDS=${TAVO_TEST_SHARDS}
            -D CTEST_FILE=${_ctest_file}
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

function(tavo_add_test_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A folder whose library has no tests yet builds no test program (its first test adds it).
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE tavo_test_support ${ARG_LIBS} GTest::gmock_main)
    target_precompile_headers(${name} REUSE_FROM tavo_test_support)
    tavo_add_test_shards(${name})
endfunction()
