# Proxy subscriptions: the parser over every scheme and document kind (driven by the recorded
# subscription bodies and tunnel files) and the store against a loopback subscription server.
sorvane_add_test(tst_subscription_parser LABELS subscriptions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_subscription_parser.cpp
  LIBS sorvane_subscription_parser TIMEOUT 120)

sorvane_add_test(tst_subscription_manager LABELS subscriptions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_subscription_manager.cpp
  LIBS sorvane_subscription_manager TIMEOUT 180)

# The parser's fuzz run, seeded from the recorded subscriptions and tunnel files (the lyrics fuzz
# scripts build and run it).
find_program(SORVANE_FUZZ_CXX NAMES clang++ clang++-14)
if(SORVANE_FUZZ_CXX)
  set(SORVANE_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs in the test command")
  set(_subscription_fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/subscription-fuzz-build)
  add_test(NAME subscriptions_fuzz_build
           COMMAND ${CMAKE_COMMAND} -DFUZZ_SOURCE=${CMAKE_CURRENT_LIST_DIR}/fuzz -DFUZZ_BUILD=${_subscription_fuzz_build}
                   -DFUZZ_CXX=${SORVANE_FUZZ_CXX} -DSORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -P ${PROJECT_SOURCE_DIR}/tests/lyrics/fuzz/build_fuzzers.cmake)
  set_tests_properties(subscriptions_fuzz_build PROPERTIES LABELS subscriptions FIXTURES_SETUP subscription_fuzzer
                       TIMEOUT 600)
  set(_real ${PROJECT_SOURCE_DIR}/../shared/fixtures/real)
  add_test(NAME subscriptions_fuzz_parser
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${_subscription_fuzz_build}/fuzz_subscription_parser
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-subscription_parser
                   "-DSEEDS=${_real}/subscriptions|${_real}/wireguard" -DSECONDS=${SORVANE_FUZZ_SECONDS}
                   -P ${PROJECT_SOURCE_DIR}/tests/lyrics/fuzz/run_fuzzer.cmake)
  set_tests_properties(subscriptions_fuzz_parser PROPERTIES LABELS subscriptions FIXTURES_REQUIRED subscription_fuzzer
                       TIMEOUT 300
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
