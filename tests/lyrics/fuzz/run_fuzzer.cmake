# cmake -DFUZZER=... -DWORK=... -DSEEDS=<folder>[|<folder>...] -DSECONDS=... -P run_fuzzer.cmake
# Runs one fuzz target for a bounded time. New inputs go to a corpus of its own under WORK; the
# recorded files only seed it and are never written to. Any crash, leak, sanitizer report or input
# slower than the per-input limit fails the run and leaves the input under WORK/artifacts.
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(dirs ${WORK}/corpus)
# SEEDS: one folder, or several separated by "|".
string(REPLACE "|" ";" _seed_dirs "${SEEDS}")
foreach(seed IN LISTS _seed_dirs)
  if(IS_DIRECTORY "${seed}")
    list(APPEND dirs ${seed})
  else()
    message(STATUS "recorded seeds missing (${seed}): the fuzzer starts without them")
  endif()
endforeach()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
                        -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${dirs}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${rc}); see ${WORK}/artifacts")
endif()
