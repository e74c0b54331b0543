# The unicode-path tests' folder as they need it: nothing left by an earlier run (the round trip
# writes over nothing), and an unpacked project under a Cyrillic and CJK name for --pack.
# cmake -DDIR=<folder> -DSAMPLE=<a .velmo archive> -P unicode_fixture.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/Фильм 映画 unpacked")
file(ARCHIVE_EXTRACT INPUT "${SAMPLE}" DESTINATION "${DIR}/Фильм 映画 unpacked")
