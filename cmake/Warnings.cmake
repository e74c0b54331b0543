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
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      # GCC 12's -O2 reads a chain of std::string + as writing past its temporaries wherever
      # inlining falls that way (it differs between unity and single-file builds), so these stay
      # warnings there: a build's success must not hang on how its files were batched.
      target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=restrict>)
    endif()
  endif()
endfunction()
