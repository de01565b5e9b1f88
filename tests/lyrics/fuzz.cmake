# The parsers' fuzz runs: libFuzzer targets built with clang under AddressSanitizer and UBSan,
# seeded from the recorded lyrics files, each run for a bounded time as a test.
find_program(SORVANE_FUZZ_CXX NAMES clang++ clang++-14)
if(NOT SORVANE_FUZZ_CXX)
  message(STATUS "clang++ not found: the lyrics fuzz runs are left out (scripts/install-deps.sh installs it)")
  return()
endif()
set(SORVANE_FUZZ_SECONDS 20 CACHE STRING "How long each lyrics fuzz target runs in the test command")
set(_fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/fuzz-build)
add_test(NAME lyrics_fuzz_build
         COMMAND ${CMAKE_COMMAND} -DFUZZ_SOURCE=${CMAKE_CURRENT_LIST_DIR}/fuzz -DFUZZ_BUILD=${_fuzz_build}
                 -DFUZZ_CXX=${SORVANE_FUZZ_CXX} -DSORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_LIST_DIR}/fuzz/build_fuzzers.cmake)
set_tests_properties(lyrics_fuzz_build PROPERTIES LABELS lyrics FIXTURES_SETUP lyrics_fuzzers TIMEOUT 600)
foreach(target lrc_parser user_lyrics_parser lyrics_json)
  add_test(NAME lyrics_fuzz_${target}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${_fuzz_build}/fuzz_${target}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-${target}
                   -DSEEDS=${PROJECT_SOURCE_DIR}/../shared/fixtures/real/lyrics -DSECONDS=${SORVANE_FUZZ_SECONDS}
                   -P ${CMAKE_CURRENT_LIST_DIR}/fuzz/run_fuzzer.cmake)
  set_tests_properties(lyrics_fuzz_${target} PROPERTIES LABELS lyrics FIXTURES_REQUIRED lyrics_fuzzers
                       TIMEOUT 300
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endforeach()
