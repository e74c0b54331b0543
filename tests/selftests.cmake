# One velmo_selftest(...) line per self-test switch the program offers, in dispatch order.
velmo_selftest(--selftest)
velmo_selftest(--structtest)
velmo_selftest(--canvastest)
velmo_selftest(--autosavetest)
velmo_selftest(--tracetest)
velmo_selftest(--filltest)
velmo_selftest(--seltest)
velmo_selftest(--vbrushtest)
velmo_selftest(--indextest)
velmo_selftest(--recolortest)
velmo_selftest(--fxindextest)
velmo_selftest(--alphalocktest)
velmo_selftest(--blendtest)
velmo_selftest(--clipmasktest)
velmo_selftest(--layeropstest)
velmo_selftest(--touchtest)
velmo_selftest(--penlinktest)
velmo_selftest(--penlinkexport)
velmo_selftest(--recolorexport)
velmo_selftest(--palettefile)
velmo_selftest(--mixtest)
velmo_selftest(--mp3test)
velmo_selftest(--pentest)
velmo_selftest(--cowtest)
velmo_selftest(--lineworktest)
velmo_selftest(--tweentest)
velmo_selftest(--cliptest)
velmo_selftest(--retimetest)
velmo_selftest(--roundtrip)
velmo_selftest(--plugin-test ../../test_plugins/plugin_test)  # from scratch/plugin-test
velmo_selftest(--ai-test)
velmo_selftest(--export)
if(VELMO_GUI)
  velmo_selftest(--keymaptest)  # needs the interface library
endif()
velmo_selftest(--doctor)
# With no display at all the doctor still reports and writes its file, and exits with 0: once for
# the exit code, once more for what it printed (a pass pattern would ignore the exit code).
set(doctor_pass "\\[graphics\\]\r?\n.*(VERDICT|window         FAILED).*\\[install\\]\r?\n.*written to [^\n]*velmo-doctor.txt")
if(NOT WIN32)
  set(doctor_pass "\\[graphics\\]\n  display        none - .*VERDICT.*\\[install\\]\n.*written to [^\n]*velmo-doctor.txt")
endif()
add_test(NAME selftest.doctor.report COMMAND velmo --doctor WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/scratch/doctor)
set_tests_properties(selftest.doctor PROPERTIES FAIL_REGULAR_EXPRESSION "could not write")
set_tests_properties(selftest.doctor.report PROPERTIES PASS_REGULAR_EXPRESSION "${doctor_pass}")
set_tests_properties(selftest.doctor selftest.doctor.report PROPERTIES
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:" TIMEOUT 120
                     RESOURCE_LOCK velmo-doctor-file)
velmo_selftest(--headless)
# The demo's whole timeline: 19 frames, the last one empty in the second cut.
set_tests_properties(selftest.headless PROPERTIES
  PASS_REGULAR_EXPRESSION "frame 18  SC 02:5 +--- +cel=-1 .*\nok\\.\r?\n"
  FAIL_REGULAR_EXPRESSION "inbetween failed")
