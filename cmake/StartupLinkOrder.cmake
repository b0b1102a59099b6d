# qor_link_first(TARGET LIBRARY...): lists the shared libraries LIBRARY first among TARGET's
# needed libraries, in that order. At start-up the dynamic loader looks each symbol a library
# needs up in the program's libraries in that order, so that the libraries most symbols come
# from, listed first, make every look-up short. LIBRARY is a target or a file name
# (libc.so.6); only libraries the program needs anyway belong here, as each one named is
# kept whether the program uses it or not. The sanitizer runtimes must come first themselves:
# the sanitizer builds keep the linker's order.
function(qor_link_first target)
  if(QOR_SANITIZE OR QOR_TSAN OR QOR_FUZZ)
    return()
  endif()
  set(files "")
  foreach(library ${ARGN})
    if(TARGET ${library})
      list(APPEND files "$<TARGET_LINKER_FILE:${library}>")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "QOR_FIRST_${library}" var)
    find_library(${var} NAMES ${library} PATHS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
    if(${var})
      list(APPEND files ${${var}})
    endif()
  endforeach()
  if(files)
    string(JOIN "," wl ${files})
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed,${wl},--pop-state")
  endif()
endfunction()
