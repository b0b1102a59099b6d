# Checks that every folder includes headers only of its own layer and the layers below it, so
# that the libraries link in one direction:
#   platform -> base -> dsp -> runtime (spu -> macro -> items, display) -> eval, sound, ipc
#   -> interp (shell -> commands -> debug; eval, but neither sound nor ipc) -> zelatom -> zelgraph
#   -> app
# The build runs it before compiling anything; an include from a layer above fails the build.
#   cmake -DROOT=<source folder> [-DSTAMP=<file>] -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_platform/stacktrace platform/stacktrace)
set(allowed_platform platform)
set(allowed_base platform platform/stacktrace base)
set(allowed_dsp ${allowed_base} dsp)
set(allowed_runtime/spu ${allowed_dsp} runtime/spu)
set(allowed_runtime/macro ${allowed_runtime/spu} runtime/macro)
set(allowed_runtime/items ${allowed_runtime/macro} runtime/items)
set(allowed_runtime/display ${allowed_runtime/items} runtime/display)
set(allowed_eval ${allowed_runtime/display} eval)
set(allowed_sound ${allowed_runtime/display} sound)
set(allowed_ipc ${allowed_runtime/display} ipc)
# The interpreter reaches the sound library and the communication layer only through the rows
# and hooks they register (runtime/items): it includes neither, though they sit below it.
set(allowed_interp/shell ${allowed_runtime/display} eval interp/shell)
set(allowed_interp/commands ${allowed_interp/shell} interp/commands)
set(allowed_interp/debug ${allowed_interp/commands} interp/debug)
set(allowed_zelatom ${allowed_runtime/display} eval sound ipc zelatom)
set(allowed_zelgraph ${allowed_interp/debug} sound ipc zelatom zelgraph)
set(allowed_app ${allowed_zelgraph} app)
set(allowed_viewers platform viewers)

# The layer of a path below ROOT: its first folder, or its first two for the folders that
# hold several layers.
function(layer_of path out)
  string(REGEX MATCH "^([a-z]+)/" m "${path}")
  set(layer "${CMAKE_MATCH_1}")
  if(layer MATCHES "^(runtime|interp)$" OR path MATCHES "^platform/stacktrace/")
    string(REGEX MATCH "^([a-z]+/[a-z]+)/" m "${path}")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(violations "")
set(layers platform/stacktrace platform base dsp runtime/spu runtime/macro runtime/items runtime/display eval
    sound ipc interp/shell interp/commands interp/debug zelatom zelgraph app viewers)
foreach(folder ${layers})
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${ROOT} ${file})
    layer_of("${rel}" own)
    if(NOT own STREQUAL folder)
      continue() # a file of a layer nested in this folder is checked as that layer
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"([^\"]+)\"" m "${line}")
      layer_of("${CMAKE_MATCH_1}" layer)
      if(NOT layer IN_LIST allowed_${folder})
        string(APPEND violations "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "headers included from a layer above:\n${violations}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
