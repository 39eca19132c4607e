# Instrumented builds. VANTOREL_SANITIZE (the linux-asan preset) builds the
# library, the host and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer; VANTOREL_FUZZ (the fuzz preset, clang) adds
# libFuzzer's coverage to every object, and the fuzz targets link libFuzzer.
# Undefined behaviour stops the program, like an address error does, so that
# no finding scrolls past in a passing run.
option(VANTOREL_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VANTOREL_FUZZ "build the libFuzzer targets of tests/fuzz (needs clang)" OFF)

if(VANTOREL_SANITIZE OR VANTOREL_FUZZ)
  set(vantorel_sanitizers address,undefined,float-cast-overflow)
  if(VANTOREL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,${vantorel_sanitizers})
  else()
    add_compile_options(-fsanitize=${vantorel_sanitizers})
  endif()
  add_compile_options(-fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${vantorel_sanitizers})
endif()
