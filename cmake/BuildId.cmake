# The revision in the version line: 7 hex digits of the commit the program was built from,
# fixed at configure time ("0000000" outside a git checkout).
set(VELMO_REVISION "0000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE rev OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND rev MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${rev}" 0 7 VELMO_REVISION)
  endif()
endif()
# Reconfigure when HEAD moves so the revision never goes stale.
if(EXISTS ${CMAKE_SOURCE_DIR}/.git/HEAD)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/.git/HEAD)
  file(READ ${CMAKE_SOURCE_DIR}/.git/HEAD head_ref)
  if(head_ref MATCHES "^ref: ([^\n]+)")
    set(ref_file ${CMAKE_SOURCE_DIR}/.git/${CMAKE_MATCH_1})
    if(EXISTS ${ref_file})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ref_file})
    endif()
  endif()
endif()
