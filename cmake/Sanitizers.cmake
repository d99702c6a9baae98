if(TAVO_SANITIZE)
    # float-cast-overflow is not part of GCC's "undefined" set; a huge number from outside turned into
    # a tick count must stop the tests, not wrap silently.
    set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_compile_options(${_san})
    add_link_options(${_san})
endif()
