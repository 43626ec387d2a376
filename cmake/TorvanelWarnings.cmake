# Flags for the project's own code. -ffp-contract=off keeps the compiler from fusing
# multiply-adds: the iteration counts of the analysis depend on every rounding step.
function(torvanel_set_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
    if(TORVANEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
