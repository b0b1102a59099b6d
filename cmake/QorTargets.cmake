# qor_library(NAME FOLDER [DEPS ...] [EXCLUDE ...]): a static library of every source below
# FOLDER but the files EXCLUDE names (relative to FOLDER). New files are picked up without
# editing a list.
function(qor_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${folder}/${file})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # Nothing compiles before the layering check has passed.
    add_dependencies(${name} check_layers)
  else()
    # A folder of declarations only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qor_unit_tests(NAME FOLDER [DEPS ...] [PROPERTIES ...]): one GoogleTest executable of every
# *.cpp below FOLDER; PROPERTIES are added to each of its tests.
function(qor_unit_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Test programs that link the linear-algebra library run it single-threaded, as the
  # program does.
  if(TARGET zelbase AND NOT name STREQUAL "platform_tests")
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/SingleThreadedLinearAlgebra.cpp)
    list(APPEND ARG_DEPS zelbase)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
