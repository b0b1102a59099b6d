# The layering check as a build step: it runs before any library compiles, again whenever a
# source or header changes, and an include from a layer above (or of Qt Widgets below the graph
# library) fails the build. It reads every top folder; those of no library it leaves alone.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
get_target_property(qor_qt_include_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
set(QOR_QT_WIDGETS_HEADERS "")
foreach(dir ${qor_qt_include_dirs})
  if(dir MATCHES "/QtWidgets$" AND IS_DIRECTORY ${dir})
    set(QOR_QT_WIDGETS_HEADERS ${dir})
  endif()
endforeach()
if(NOT QOR_QT_WIDGETS_HEADERS)
  message(FATAL_ERROR "the Qt Widgets header folder is not among ${qor_qt_include_dirs}")
endif()
file(GLOB qor_top_folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/*)
set(qor_layer_globs "")
foreach(folder ${qor_top_folders})
  # Neither the build folders nor .git.
  get_filename_component(name ${folder} NAME)
  if(IS_DIRECTORY ${folder} AND NOT EXISTS ${folder}/CMakeCache.txt AND NOT name MATCHES "^\\.")
    list(APPEND qor_layer_globs ${folder}/*.h ${folder}/*.cpp)
  endif()
endforeach()
file(GLOB_RECURSE qor_layer_sources CONFIGURE_DEPENDS ${qor_layer_globs})
set(QOR_LAYER_CHECK ${CMAKE_SOURCE_DIR}/tests/layers/CheckLayers.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DQT_WIDGETS=${QOR_QT_WIDGETS_HEADERS}
          -DSTAMP=${CMAKE_BINARY_DIR}/layers.stamp -P ${QOR_LAYER_CHECK}
  DEPENDS ${QOR_LAYER_CHECK} ${qor_layer_sources}
  COMMENT "Checking that every layer includes only the layers below it")
add_custom_target(check_layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.stamp)
