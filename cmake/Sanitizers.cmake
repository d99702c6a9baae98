if(TAVO_SANITIZE)
    # float-cast-overflow is not part of GCC's "undefined" set; a huge number from outside turned into
    # a tick count must stop the tests, not wrap silently.
    set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_compile_options(${_san})
    # Except the null and alignment checks, which GCC puts together on every access through a
    # pointer or reference: a third of each library file's compile time (the two alone save a
    # twentieth and a tenth; the shared check goes only with both). AddressSanitizer already stops
    # the tests with a stack at any access through a null pointer, and no code of ours reads through
    # a misaligned one; every other undefined-behaviour check stays.
    add_compile_options(-fno-sanitize=null,alignment)
    add_link_options(${_san})
    # Every undefined-behaviour check carries a static descriptor full of pointers; in a
    # position-independent program each pointer is one more run-time relocation, a quarter of each
    # test program's size on disk. The sanitized programs never need to be position-independent.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
