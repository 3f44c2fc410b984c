# Runs the null target: it must end with status 0 and write nothing at all.
#   cmake -DPROGRAM=... -P run_null_target.cmake
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 20)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "vistador-null: status ${status}, output '${out}', errors '${err}'")
endif()
