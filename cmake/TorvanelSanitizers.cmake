# Instrumented builds. Both options apply to every target defined after this file is included,
# so the core, the painters, the window, the report tool and their tests are all instrumented;
# Qt and the other system libraries are not.
option(TORVANEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TORVANEL_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

# Every report is fatal, so a finding fails the test that triggered it. float-cast-overflow is
# named as well because GCC leaves it out of "undefined"; the page's pixel casts rely on it.
set(TORVANEL_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

if(TORVANEL_SANITIZE AND TORVANEL_FUZZ)
    message(FATAL_ERROR "TORVANEL_SANITIZE and TORVANEL_FUZZ are separate builds")
endif()

if(TORVANEL_SANITIZE)
    add_compile_options(${TORVANEL_SANITIZER_FLAGS} -g)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(TORVANEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TORVANEL_FUZZ needs clang (e.g. CXX=clang++-14)")
    endif()
    # Coverage feedback for everything; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link ${TORVANEL_SANITIZER_FLAGS} -g)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
