# The layering check as a build step: it runs before any library compiles, again whenever a
# source or header changes, and an include from a layer above fails the build.
file(GLOB_RECURSE qor_layer_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/base/*.h ${CMAKE_SOURCE_DIR}/base/*.cpp
  ${CMAKE_SOURCE_DIR}/dsp/*.h ${CMAKE_SOURCE_DIR}/dsp/*.cpp
  ${CMAKE_SOURCE_DIR}/runtime/*.h ${CMAKE_SOURCE_DIR}/runtime/*.cpp
  ${CMAKE_SOURCE_DIR}/eval/*.h ${CMAKE_SOURCE_DIR}/eval/*.cpp
  ${CMAKE_SOURCE_DIR}/sound/*.h ${CMAKE_SOURCE_DIR}/sound/*.cpp
  ${CMAKE_SOURCE_DIR}/ipc/*.h ${CMAKE_SOURCE_DIR}/ipc/*.cpp
  ${CMAKE_SOURCE_DIR}/interp/*.h ${CMAKE_SOURCE_DIR}/interp/*.cpp
  ${CMAKE_SOURCE_DIR}/zelatom/*.h ${CMAKE_SOURCE_DIR}/zelatom/*.cpp
  ${CMAKE_SOURCE_DIR}/zelgraph/*.h ${CMAKE_SOURCE_DIR}/zelgraph/*.cpp
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/viewers/*.h ${CMAKE_SOURCE_DIR}/viewers/*.cpp)
set(QOR_LAYER_CHECK ${CMAKE_SOURCE_DIR}/tests/layers/CheckLayers.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/layers.stamp
          -P ${QOR_LAYER_CHECK}
  DEPENDS ${QOR_LAYER_CHECK} ${qor_layer_sources}
  COMMENT "Checking that every layer includes only the layers below it")
add_custom_target(check_layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.stamp)
