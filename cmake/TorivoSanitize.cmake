# Sanitizer and fuzzing builds (clang only). TORIVO_SANITIZE instruments every
# target with AddressSanitizer + UndefinedBehaviorSanitizer; TORIVO_FUZZ adds the
# libFuzzer coverage hooks and builds the fuzz targets of tests/fuzz.
option(TORIVO_SANITIZE "Build everything with ASan and UBSan (clang)" OFF)
option(TORIVO_FUZZ "Build the libFuzzer targets, implies TORIVO_SANITIZE (clang)" OFF)

if(TORIVO_FUZZ)
    set(TORIVO_SANITIZE ON)
endif()
if(TORIVO_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TORIVO_SANITIZE/TORIVO_FUZZ need clang (CXX=clang++)")
    endif()
    # Undefined behaviour stops the run instead of printing a note and going on.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TORIVO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
