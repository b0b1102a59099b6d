# The program ends when its script ends, whatever the script did to its shell's debugger:
#   debug-init         a script of the one line MSG DEBUG INIT
#   debug-init-on-off  MSG DEBUG INIT, then the debugger's window shown (ON) and closed (OFF)
#   debug-init-on      MSG DEBUG INIT and ON: the script ends with the window still shown
# Where the debugger's window was shown, its settings file QOr.DBg is in the program folder
# afterwards: closing the window saves it, and so does the end of its shell.
# The program must end by itself, with status 0, well within the time limit (it takes a
# fraction of a second); a program that stays is ended at the limit and the case fails.
# The program folder (QOR_ROOT) is one of the case's own, with the built library, so that the
# debugger's settings file of another run cannot change what the debugger does here.
# Arguments: QOR (the program), LIBRARY (the built qor.lib), WORK (a scratch folder), CASE.
file(REMOVE_RECURSE ${WORK})
set(root ${WORK}/root)
file(MAKE_DIRECTORY ${root})
file(COPY ${LIBRARY} DESTINATION ${root})
set(script ${WORK}/case.qor)
if(CASE STREQUAL "debug-init")
  file(WRITE ${script} "[MACRO main]\nMSG DEBUG INIT\n")
elseif(CASE STREQUAL "debug-init-on-off")
  file(WRITE ${script} "[MACRO main]\nMSG DEBUG INIT\nMSG DEBUG ON\nMSG DEBUG OFF\nWRITELOG 'case script ended'\n")
elseif(CASE STREQUAL "debug-init-on")
  file(WRITE ${script} "[MACRO main]\nMSG DEBUG INIT\nMSG DEBUG ON\nWRITELOG 'case script ended'\n")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

set(ENV{QOR_ROOT} ${root})
set(ENV{QOR_MSGBOX_ANSWER} "")
execute_process(COMMAND ${QOR} -platform offscreen ${script}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
message("${out}${err}")
set(settings_saved FALSE)
if(EXISTS ${root}/QOr.DBg)
  set(settings_saved TRUE)
endif()
file(REMOVE_RECURSE ${WORK})

if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CASE}: the program did not end by itself with status 0 (${status})")
endif()
if(NOT CASE STREQUAL "debug-init" AND NOT "${out}${err}" MATCHES "(^|\n)case script ended\n")
  message(FATAL_ERROR "${CASE}: the script did not reach its last line")
endif()
if(NOT CASE STREQUAL "debug-init" AND NOT settings_saved)
  message(FATAL_ERROR "${CASE}: no debugger settings file QOr.DBg in the program folder")
endif()
