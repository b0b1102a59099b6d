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

# Precompiled headers: the standard library's headers most sources use; GoogleTest for the
# tests; the Qt headers most of the Qt code uses (qor_qt_headers).
set(QOR_STD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread>
    <utility> <vector>)
set(QOR_QT_HEADERS <QApplication> <QGuiApplication> <QImage> <QPainter> <QString> <QWidget>)

# qor_qt_headers(TARGET): TARGET, which uses Qt Widgets, is compiled with the standard and Qt
# headers precompiled.
function(qor_qt_headers target)
  target_precompile_headers(${target} PRIVATE ${QOR_STD_HEADERS} ${QOR_QT_HEADERS})
endfunction()

# qor_test_code(TARGET [QT]): TARGET is test code, compiled without optimisation (most of it
# runs once per test) while the libraries it tests keep the build's flags, with GoogleTest and
# the standard headers precompiled. QT: it uses Qt Widgets, whose headers are precompiled too.
function(qor_test_code target)
  cmake_parse_arguments(ARG "QT" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -O0)
  if(ARG_QT)
    target_precompile_headers(${target} PRIVATE ${QOR_STD_HEADERS} ${QOR_QT_HEADERS} <gtest/gtest.h>)
  else()
    target_precompile_headers(${target} PRIVATE ${QOR_STD_HEADERS} <gtest/gtest.h>)
  endif()
endfunction()

# qor_unit_tests(NAME FOLDER [DEPS ...] [PROPERTIES ...] [QT]): one GoogleTest executable of
# every *.cpp below FOLDER; PROPERTIES are added to each of its tests. QT: the sources use Qt
# Widgets, whose headers are precompiled too.
function(qor_unit_tests name folder)
  cmake_parse_arguments(ARG "QT" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Test programs that link the linear-algebra library run it single-threaded, as the
  # program does.
  if(TARGET qor_base AND NOT name STREQUAL "platform_tests")
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/SingleThreadedLinearAlgebra.cpp)
    list(APPEND ARG_DEPS qor_base)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_QT)
    qor_test_code(${name} QT)
  else()
    qor_test_code(${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
