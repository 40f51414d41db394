# cmake -DPROGRAM=... -DARGUMENTS=a;b -DOUTPUT=file -P RunToFile.cmake: runs
# PROGRAM with ARGUMENTS in the C locale and writes its standard output to
# OUTPUT; a program that fails stops the build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 LANGUAGE= ${PROGRAM} ${ARGUMENTS}
  OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS}: ${result}")
endif()
