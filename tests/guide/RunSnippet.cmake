# Runs one snippet of the user's guide: qor -platform offscreen SNIPPET, in an empty folder of
# its own (the snippet's relative paths land there), with the words of NAME.args beside it
# as its arguments. The snippet passes when the program ends
# with the status of NAME.status beside it (0 without one) and the log lines after the
# snippet's own loading are exactly the lines of NAME.out (none without one), so the output the
# guide shows is the output the program gives.
get_filename_component(name ${SNIPPET} NAME_WE)
get_filename_component(dir ${SNIPPET} DIRECTORY)
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/guide-${name})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(args "")
if(EXISTS ${dir}/${name}.args)
  file(STRINGS ${dir}/${name}.args args LIMIT_COUNT 1)
  separate_arguments(args UNIX_COMMAND "${args}")
endif()
execute_process(COMMAND ${QOR} -platform offscreen ${SNIPPET} ${args}
                WORKING_DIRECTORY ${scratch}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 110)
message("${out}${err}")

set(expected_status 0)
if(EXISTS ${dir}/${name}.status)
  file(STRINGS ${dir}/${name}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "${SNIPPET}: exit status ${status}, expected ${expected_status}")
endif()

# The log lines that follow "N sections of N loaded" of the snippet's own file.
string(FIND "${out}" "load sources from file '${SNIPPET}'" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SNIPPET}: the program did not load the snippet")
endif()
string(SUBSTRING "${out}" ${at} -1 rest)
string(REGEX MATCH "\n[0-9]+ sections of [0-9]+ loaded\n" loaded "${rest}")
if(NOT loaded)
  message(FATAL_ERROR "${SNIPPET}: the snippet's sections did not load")
endif()
string(FIND "${rest}" "${loaded}" at)
string(LENGTH "${loaded}" length)
math(EXPR at "${at} + ${length}")
string(SUBSTRING "${rest}" ${at} -1 actual)

set(expected "")
if(EXISTS ${dir}/${name}.out)
  file(READ ${dir}/${name}.out expected)
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${SNIPPET}: the output differs from ${name}.out:\n--- got\n${actual}--- expected\n${expected}")
endif()
