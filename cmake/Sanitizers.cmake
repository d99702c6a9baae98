if(TAVO_SANITIZE)
    # float-cast-overflow is not part of GCC's "undefined" set; a huge number from outside turned into
    # a tick count must stop the tests, not wrap silently.
    set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_compile_options(${_san})
    add_link_options(${_san})
    # Every undefined-behaviour check carries a static descriptor full of pointers; in a
    # position-independent program each pointer is one more run-time relocation, a quarter of each
    # test program's size on disk. The sanitized programs never need to be position-independent.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
