# The cursor reader's fuzz run: a libFuzzer target built with clang under AddressSanitizer and UBSan
# by the lyrics fuzz runs' scripts, seeded with the icon files Debian ships where they are installed.
find_program(SORVANE_FUZZ_CXX NAMES clang++ clang++-14)
if(NOT SORVANE_FUZZ_CXX)
  message(STATUS "clang++ not found: the cursor fuzz run is left out (scripts/install-deps.sh installs it)")
  return()
endif()
set(SORVANE_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs in the test command")
set(_fuzz_scripts ${PROJECT_SOURCE_DIR}/tests/lyrics/fuzz)
set(_cursor_fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/fuzz-build)
add_test(NAME effects_fuzz_build
         COMMAND ${CMAKE_COMMAND} -DFUZZ_SOURCE=${CMAKE_CURRENT_LIST_DIR}/fuzz -DFUZZ_BUILD=${_cursor_fuzz_build}
                 -DFUZZ_CXX=${SORVANE_FUZZ_CXX} -DSORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -P ${_fuzz_scripts}/build_fuzzers.cmake)
set_tests_properties(effects_fuzz_build PROPERTIES LABELS effects FIXTURES_SETUP effects_fuzzers TIMEOUT 600)
add_test(NAME effects_fuzz_cursor_parser
         COMMAND ${CMAKE_COMMAND} -DFUZZER=${_cursor_fuzz_build}/fuzz_cursor_parser
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-cursor_parser
                 "-DSEEDS=/usr/share/clang/scan-view-14/share|/usr/lib/llvm-14/share/scan-view"
                 -DSECONDS=${SORVANE_FUZZ_SECONDS}
                 -P ${_fuzz_scripts}/run_fuzzer.cmake)
set_tests_properties(effects_fuzz_cursor_parser PROPERTIES LABELS effects FIXTURES_REQUIRED effects_fuzzers
                     TIMEOUT 300
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
