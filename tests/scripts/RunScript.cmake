# Runs one script test: qor -platform offscreen SCRIPT. The script passes only when the
# program ends with status 0, prints no line that begins with FAIL, and prints the PASS line
# of TESTEND (tests/scripts/lib/assert.qor): a script that ends early, or that asserts
# nothing, fails. The script finds an empty folder of its own for the files it writes in the
# environment variable QOR_SCRATCH, its own folder in QOR_SCRIPT_DIR, and the program in
# QOR_PROGRAM (for a test that starts a second one). With PLANS=off the program runs with
# QOR_PLANS=0 (the interpreter's full path only) and must say so.
# LIMIT: the seconds the program may run (110 unless the test says otherwise).
if(NOT DEFINED LIMIT)
  set(LIMIT 110)
endif()
get_filename_component(name ${SCRIPT} NAME_WE)
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch-${name})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ENV{QOR_SCRATCH} ${scratch})
# Helpers next to the script (checkers in Python, fixtures) are found through QOR_SCRIPT_DIR.
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
set(ENV{QOR_SCRIPT_DIR} ${script_dir})
set(ENV{QOR_PROGRAM} ${QOR})
if(PLANS STREQUAL "off")
  set(ENV{QOR_PLANS} 0)
else()
  unset(ENV{QOR_PLANS})
endif()
execute_process(COMMAND ${QOR} -platform offscreen ${SCRIPT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT ${LIMIT})
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: exit status ${status}")
endif()
string(REGEX MATCH "(^|\n)FAIL[^\n]*" failed "${out}\n${err}")
if(failed)
  message(FATAL_ERROR "${SCRIPT}: ${failed}")
endif()
if(PLANS STREQUAL "off" AND NOT err MATCHES "(^|\n)QOR_PLANS=0: ")
  message(FATAL_ERROR "${SCRIPT}: the program did not say that its plans are off")
endif()
string(REGEX MATCH "(^|\n)PASS: [1-9][0-9]* assertions" passed "${out}\n${err}")
if(NOT passed)
  message(FATAL_ERROR "${SCRIPT}: the script did not reach TESTEND (no PASS line)")
endif()
