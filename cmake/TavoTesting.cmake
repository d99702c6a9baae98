include(GoogleTest)

# One test executable per folder of tests, so links stay few; CTest runs the discovered tests
# in parallel.
function(tavo_add_test_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE tavo_test_support ${ARG_LIBS} GTest::gmock_main)
    target_precompile_headers(${name} REUSE_FROM tavo_test_support)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
