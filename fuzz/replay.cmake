# Every fuzz target again as a plain program over fuzz/replay_main.cpp: the seeds of its corpus
# and a fixed set of their mutations, run as a CTest test in the sanitizer build, so `make test`
# exercises each reader under ASan/UBSan without building the libFuzzer targets with clang
# (`make fuzz` keeps the coverage-guided runs).
file(GLOB replay_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src ${replay_srcs})
  get_filename_component(base ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${base})
  add_executable(velmo_replay_${name} ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(velmo_replay_${name} PRIVATE velmo_assets velmo_io velmo_paint velmo_model velmo_platform)
  velmo_warnings(velmo_replay_${name})
  set(dir ${CMAKE_BINARY_DIR}/scratch/replay-${name})
  file(MAKE_DIRECTORY ${dir})
  add_test(NAME fuzz.${name} COMMAND velmo_replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}
           WORKING_DIRECTORY ${dir})
  # A reader that asks for more than it may is a finding, not an abort of the run; a trap in a
  # target is reported with its stack and the input that raised it.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS replay
                       ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1:handle_sigill=1:max_allocation_size_mb=1024")
endforeach()
