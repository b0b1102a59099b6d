# The committed reference is what qor-reference writes from the tables as they are now: a table
# row or description changed without `make reference` fails here.
#   cmake -DTOOL=<qor-reference> -DREFERENCE=<docs/reference> -DSCRATCH=<folder> -P CompareReference.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${TOOL} ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qor-reference failed: ${status}")
endif()
file(GLOB written RELATIVE ${SCRATCH} ${SCRATCH}/*.md)
file(GLOB committed RELATIVE ${REFERENCE} ${REFERENCE}/*.md)
list(SORT written)
list(SORT committed)
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "docs/reference holds ${committed}, the tool writes ${written}: run make reference")
endif()
foreach(page ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${page} ${REFERENCE}/${page}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "docs/reference/${page} is not what the tables give: run make reference")
  endif()
endforeach()
