# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(torivo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                             $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local>
                                             -Wnon-virtual-dtor -Wold-style-cast
                                             -Wno-missing-field-initializers)
    if(TORIVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
