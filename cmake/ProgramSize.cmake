# Fewer pages of the programs' code resident while they run.
#
# Each function and datum of the optimised builds goes in a section of its own, and the linker
# keeps only those something reaches: the libraries are compiled in unity batches, and a program
# that needs one function of a batch otherwise carries the code of the whole batch (a tenth of the
# program's code). The kernel maps a program's pages in together with their neighbours (it reads
# around each fault), so code that a run never calls, lying among code that it does, is resident
# all the same. For the same reason the compiler's cold code (error paths, code only start-up or
# exit runs) is kept together, away from the rest, as GNU ld's default layout does; LLVM's linker
# only does it when asked. The test build keeps whole sections and the default layout: its links
# stay fast, and its sanitizers touch nearly every function anyway.
set(_tavo_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options($<${_tavo_optimised}:-ffunction-sections> $<${_tavo_optimised}:-fdata-sections>)
add_link_options($<${_tavo_optimised}:LINKER:--gc-sections>)
if(TAVO_HAVE_LLD)
    add_link_options($<${_tavo_optimised}:LINKER:-z,keep-text-section-prefix>)
    # The program's pointers to itself (some 40,000 of them, in vtables and tables) are listed for
    # the loader as a bitmap rather than 24 bytes each: a megabyte less read at each start and kept
    # resident. Needs LLVM's linker 15 or later and the C library's support (glibc 2.36).
    check_linker_flag(CXX "${TAVO_LLD_OPTIONS};LINKER:-z,pack-relative-relocs" TAVO_HAVE_PACKED_RELOCATIONS)
    if(TAVO_HAVE_PACKED_RELOCATIONS)
        add_link_options($<${_tavo_optimised}:LINKER:-z,pack-relative-relocs>)
    endif()
endif()

# tavo_order_functions(<target>): the functions a ride calls lie together at the start of the
# program's code, in the order a ride first calls them (apps/rider/function-order.txt, written by
# scripts/function-order): the kernel maps code in with its neighbours, so code called once among
# code never called keeps whole stretches of the program resident, and start-up faults in pages it
# barely uses; a ride's path, called again and again, also shares fewer cache lines and pages with
# code it never runs. A name the list holds that the program no longer has is passed over; the list
# is a layout, never a condition of the build. The benchmarks take the same layout, so that they
# time the program's code as the program lays it out.
set(TAVO_FUNCTION_ORDER ${PROJECT_SOURCE_DIR}/apps/rider/function-order.txt)
function(tavo_order_functions target)
    if(TAVO_HAVE_LLD)
        target_link_options(${target} PRIVATE
            $<${_tavo_optimised}:LINKER:--symbol-ordering-file=${TAVO_FUNCTION_ORDER}>
            $<${_tavo_optimised}:LINKER:--no-warn-symbol-ordering>)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TAVO_FUNCTION_ORDER})
    endif()
endfunction()
