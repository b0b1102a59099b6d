# Checks that every folder includes headers only of the layers below it (and its own), so that
# the static libraries keep linking in one direction:
#   platform -> base -> core -> number -> spu -> macro -> items -> shell -> commands -> app
# with eval on core and number, and sound and ipc on items, all below the shell.
#   cmake -DROOT=<source folder> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_platform platform)
set(allowed_zellib/base platform zellib/base)
set(allowed_zellib/core ${allowed_zellib/base} zellib/core)
set(allowed_zellib/number ${allowed_zellib/core} zellib/number)
set(allowed_zellib/spu ${allowed_zellib/number} zellib/spu)
# Text files of FILE items are read through the preprocessor of script sources.
set(allowed_zellib/macro ${allowed_zellib/spu} zellib/macro)
set(allowed_zellib/items ${allowed_zellib/macro} zellib/items)
set(allowed_eval ${allowed_zellib/number} eval)
set(allowed_sound ${allowed_zellib/items} sound)
set(allowed_ipc ${allowed_zellib/items} ipc)
set(allowed_zellib/shell ${allowed_zellib/items} zellib/macro sound ipc eval zelgraph/services zellib/shell)
set(allowed_zellib/commands ${allowed_zellib/shell} zellib/commands)

set(violations "")
foreach(folder platform zellib/base zellib/core zellib/number zellib/spu zellib/items zellib/macro eval sound ipc
        zellib/shell zellib/commands)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"([a-z]+)/" m "${line}")
      set(layer "${CMAKE_MATCH_1}")
      if(layer STREQUAL "zellib" OR layer STREQUAL "zelgraph")
        string(REGEX MATCH "\"([a-z]+/[a-z]+)/" m "${line}")
        set(layer "${CMAKE_MATCH_1}")
      endif()
      if(NOT layer IN_LIST allowed_${folder})
        file(RELATIVE_PATH rel ${ROOT} ${file})
        string(APPEND violations "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "headers included from a layer above:\n${violations}")
endif()
