# A plug-in that runs a child program: its own shared library, written into
# plugins/<kind> beside the program so the program finds it where it looks at run time, with
# this folder's child-process code compiled in. It links nothing of the program; the one header
# it shares is the plug-in interface, which includes only the standard library.
include_guard(GLOBAL)

function(velmo_child_plugin name kind)
  if(WIN32)
    set(child ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/child_process_win32.cpp)
  else()
    set(child ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/child_process_posix.cpp)
  endif()
  add_library(${name} SHARED ${ARGN} ${child})
  set_target_properties(${name} PROPERTIES PREFIX ""
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/${kind}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/${kind})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
                             ${CMAKE_SOURCE_DIR}/editor)
  velmo_warnings(${name})
  if(WIN32)
    # One file to drop beside the program: no runtime DLLs of the compiler to ship with it.
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  # The program loads it at run time: build it whenever the program is built.
  add_dependencies(velmo ${name})
endfunction()
