function(velmo_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Werror=unused-result>
    # A precompiled header that a target cannot use (its flags differ from the header's) would
    # otherwise be passed over in silence, and the build would quietly parse everything again.
    $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  if(MINGW)
    # The cross compiler's -O3 inlines libstdc++'s vector and string copies and then warns about
    # overlaps and sizes that cannot happen (its char_traits and vector::insert paths); the
    # native and sanitizer builds keep these warnings.
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds>)
  endif()
  # The builds `make test` runs keep the build free of warnings by failing on one.
  if(VELMO_WERROR)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  endif()
endfunction()
