# cmake -DFUZZER=... -DWORK=... -DSEEDS=... -DSECONDS=... -P run_fuzzer.cmake
# Runs one fuzz target for a bounded time. New inputs go to a corpus of its own under WORK; the
# recorded files only seed it and are never written to. Any crash, leak, sanitizer report or input
# slower than the per-input limit fails the run and leaves the input under WORK/artifacts.
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(dirs ${WORK}/corpus)
if(IS_DIRECTORY "${SEEDS}")
  list(APPEND dirs ${SEEDS})
else()
  message(STATUS "recorded lyrics missing (${SEEDS}): the fuzzer starts from an empty corpus")
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
                        -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${dirs}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${rc}); see ${WORK}/artifacts")
endif()
