# Makes the texts afresh and compares them with the file kept in the tree.
execute_process(COMMAND ${MAKE} ${MADE} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "texts_for_python failed: ${made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${KEPT} ${MADE} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "python/kelpie/_texts.py is stale: run texts_for_python python/kelpie/_texts.py")
endif()
