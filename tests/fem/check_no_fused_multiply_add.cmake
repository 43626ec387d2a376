# Run as a test: cmake -DOBJDUMP=… -DLIBRARY=… -P check_no_fused_multiply_add.cmake
# The analysis owes its bits to every multiplication and addition rounding on its own. Its
# vector variants are compiled for AVX2 and AVX-512F, where a fused multiply-add would be one
# instruction away; this fails if the core's machine code holds any.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${LIBRARY}")
endif()
# The listing must show the wide variants, or it proves nothing.
if(NOT listing MATCHES "vdivpd[^\n]*zmm" OR NOT listing MATCHES "vdivpd[^\n]*ymm")
    message(FATAL_ERROR "no AVX2 and AVX-512 divisions in ${LIBRARY}")
endif()
string(REGEX MATCH "[^\n]*[ \t]v?fn?m(add|sub)[0-9]*[ps][sd][^\n]*" fused "${listing}")
if(fused)
    message(FATAL_ERROR "fused multiply-add in ${LIBRARY}:\n${fused}")
endif()
