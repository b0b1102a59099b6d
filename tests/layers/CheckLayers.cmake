# Checks that every folder includes headers only of its own layer and the layers below it, so
# that the libraries link in one direction:
#   platform -> base -> dsp -> runtime (spu -> macro -> items, display) -> eval, sound, ipc
#   -> interp (shell -> commands -> debug; eval, but neither sound nor ipc) -> zelatom -> zelgraph
#   -> app
# and that no Qt Widgets header is included below the graph library. Every source and header of
# the tree is checked: a file in a folder of no layer fails, and a file at the root of runtime/
# or interp/, or in a folder of theirs that is no layer of its own, is held to its tier as a
# whole. The build runs it before compiling anything; a violation fails the build.
#   cmake -DROOT=<source folder> -DQT_WIDGETS=<Qt's QtWidgets header folder> [-DSTAMP=<file>]
#         -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_platform/stacktrace platform/stacktrace)
set(allowed_platform platform)
set(allowed_base platform platform/stacktrace base)
set(allowed_dsp ${allowed_base} dsp)
set(allowed_runtime/spu ${allowed_dsp} runtime/spu)
set(allowed_runtime/macro ${allowed_runtime/spu} runtime/macro)
set(allowed_runtime/items ${allowed_runtime/macro} runtime/items)
set(allowed_runtime/display ${allowed_runtime/items} runtime/display)
# A file of runtime/ outside its layers: the tier below eval, sound and ipc.
set(allowed_runtime ${allowed_runtime/display} runtime)
set(allowed_eval ${allowed_runtime} eval)
set(allowed_sound ${allowed_runtime} sound)
set(allowed_ipc ${allowed_runtime} ipc)
# The interpreter reaches the sound library and the communication layer only through the rows
# and hooks they register (runtime/items): it includes neither, though they sit below it.
set(allowed_interp/shell ${allowed_runtime} eval interp/shell)
set(allowed_interp/commands ${allowed_interp/shell} interp/commands)
set(allowed_interp/debug ${allowed_interp/commands} interp/debug)
# A file of interp/ outside its layers: the tier below zelatom.
set(allowed_interp ${allowed_interp/debug} interp)
set(allowed_zelatom ${allowed_runtime} eval sound ipc zelatom)
set(allowed_zelgraph ${allowed_interp} sound ipc zelatom zelgraph)
set(allowed_app ${allowed_zelgraph} app)
set(allowed_viewers platform viewers)
# Qt Widgets code lives in the graph library and the application only (not in the viewers either).
set(widget_layers zelgraph app)

set(layers platform/stacktrace platform base dsp runtime/spu runtime/macro runtime/items runtime/display
    runtime eval sound ipc interp/shell interp/commands interp/debug interp zelatom zelgraph app viewers)
# Folders of no library: they may include any layer.
set(outside_layers tests bench fuzz tools examples docs scriptlib cmake deps)

if(NOT IS_DIRECTORY "${QT_WIDGETS}")
  message(FATAL_ERROR "QT_WIDGETS names no folder of Qt Widgets headers: '${QT_WIDGETS}'")
endif()
# The Qt Widgets headers by name (<QWidget>, <qwidget.h>), without the ones it only forwards
# to Qt Gui (<qaction.h>).
file(GLOB widget_headers RELATIVE ${QT_WIDGETS} ${QT_WIDGETS}/*)
cmake_path(GET QT_WIDGETS PARENT_PATH qt_headers)
if(IS_DIRECTORY ${qt_headers}/QtGui)
  file(GLOB gui_headers RELATIVE ${qt_headers}/QtGui ${qt_headers}/QtGui/*)
  list(REMOVE_ITEM widget_headers ${gui_headers})
endif()
list(APPEND widget_headers QtWidgets)

# The layer of a path below ROOT: its first folder, or for runtime/ and interp/ the layer of
# its second folder when that is one (else runtime or interp themselves); "" for a path in no
# layer.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^([^/]+)/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
    set(nested "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    if(nested IN_LIST layers AND layer MATCHES "^(runtime|interp|platform)$")
      set(layer "${nested}")
    endif()
  elseif(path MATCHES "^([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  if(NOT layer IN_LIST layers)
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(violations "")
file(GLOB top_folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(top ${top_folders})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top IN_LIST outside_layers OR top MATCHES "^\\."
     OR EXISTS ${ROOT}/${top}/CMakeCache.txt)
    continue() # a build folder, or one of no library
  endif()
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.h)
  foreach(rel ${files})
    layer_of("${rel}" own)
    if(NOT own)
      string(APPEND violations "  ${rel}: in no layer\n")
      continue()
    endif()
    cmake_path(GET rel PARENT_PATH folder)
    file(STRINGS ${ROOT}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" m "${line}")
      set(header "${CMAKE_MATCH_1}")
      if(m MATCHES "^<")
        if(NOT own IN_LIST widget_layers AND (header IN_LIST widget_headers OR header MATCHES "^QtWidgets/"))
          string(APPEND violations "  ${rel}: ${line} (Qt Widgets below the graph library)\n")
        endif()
        continue()
      endif()
      # A header named from the file's own folder ("Item.h", "../display/Window.h") is checked
      # as the path it names.
      if(NOT header MATCHES "^[A-Za-z0-9_]+/" OR header MATCHES "^\\.")
        cmake_path(APPEND folder "${header}" OUTPUT_VARIABLE header)
        cmake_path(NORMAL_PATH header)
      endif()
      layer_of("${header}" layer)
      if(NOT layer IN_LIST allowed_${own})
        string(APPEND violations "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "includes that break the layers:\n${violations}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
