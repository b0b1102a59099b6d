# LAPACKE and BLAS (OpenBLAS) for the linear algebra. The program does not link them: it loads
# them on their first use (base/number/LinearAlgebraLibrary.cpp), so that a start-up does not
# pay for loading and relocating them. PkgConfig::LINALG gives their headers, the loader
# library and the names to load them by (their sonames).
pkg_check_modules(LINALG REQUIRED lapacke openblas)

# qor_soname(OUT FILE): the soname recorded in the shared library FILE, or its file name.
function(qor_soname out file)
  get_filename_component(name ${file} NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^\n]+)")
      string(STRIP "${CMAKE_MATCH_1}" name)
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

foreach(file ${LINALG_LINK_LIBRARIES})
  if(file MATCHES "lapacke")
    qor_soname(QOR_LAPACKE_SONAME ${file})
  elseif(file MATCHES "blas")
    qor_soname(QOR_BLAS_SONAME ${file})
  endif()
endforeach()
if(NOT QOR_LAPACKE_SONAME OR NOT QOR_BLAS_SONAME)
  message(FATAL_ERROR "LAPACKE or OpenBLAS not found among ${LINALG_LINK_LIBRARIES}")
endif()

add_library(PkgConfig::LINALG INTERFACE IMPORTED)
target_include_directories(PkgConfig::LINALG INTERFACE ${LINALG_INCLUDE_DIRS})
target_compile_definitions(PkgConfig::LINALG INTERFACE QOR_LAPACKE_LIBRARY="${QOR_LAPACKE_SONAME}"
                                                       QOR_BLAS_LIBRARY="${QOR_BLAS_SONAME}")
target_link_libraries(PkgConfig::LINALG INTERFACE ${CMAKE_DL_LIBS})
