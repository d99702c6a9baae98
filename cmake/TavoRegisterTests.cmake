# Run by CMake in script mode after a test executable links: counts its tests and writes the
# CTest file that registers the executable as SHARDS entries, "<target>.shard-<i>-of-<n>", each
# running every n-th test (GoogleTest's own sharding). Inputs: TEST_TARGET, TEST_EXECUTABLE,
# TEST_WORKING_DIR, TEST_TIMEOUT (seconds per entry), TEST_COST (CTest's COST), SHARDS,
# CTEST_FILE and RUN_ENTRY (the script each entry runs its executable through).
execute_process(
    COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
    WORKING_DIRECTORY ${TEST_WORKING_DIR}
    TIMEOUT 60
    OUTPUT_VARIABLE _listing
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${_result}):\n${_listing}\n${_errors}")
endif()

# Suite lines start in the first column ("Suite." or "Suite/0.  # TypeParam = int"); their tests
# follow, indented. Disabled tests do not run, so they do not count.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_count 0)
set(_suiteDisabled FALSE)
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ ][^ ]*)\\.( .*)?$")
        if(CMAKE_MATCH_1 MATCHES "(^|/)DISABLED_")
            set(_suiteDisabled TRUE)
        else()
            set(_suiteDisabled FALSE)
        endif()
    elseif(_line MATCHES "^  ([^ ]+)" AND NOT _suiteDisabled AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR _count "${_count} + 1")
    endif()
endforeach()
if(_count EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test:\n${_listing}")
endif()

# Never more entries than tests, so that no entry runs nothing.
set(_shards ${SHARDS})
if(_shards GREATER _count)
    set(_shards ${_count})
endif()
if(_shards LESS 1)
    set(_shards 1)
endif()

set(_content "")
math(EXPR _last "${_shards} - 1")
foreach(_index RANGE ${_last})
    math(EXPR _number "${_index} + 1")
    set(_name "${TEST_TARGET}.shard-${_number}-of-${_shards}")
    string(APPEND _content
        "add_test([==[${_name}]==] [==[${RUN_ENTRY}]==] [==[${TEST_EXECUTABLE}]==])\n"
        "set_tests_properties([==[${_name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
        " TIMEOUT ${TEST_TIMEOUT} COST ${TEST_COST}"
        " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_index}]==])\n")
endforeach()
file(WRITE ${CTEST_FILE} "${_content}")
