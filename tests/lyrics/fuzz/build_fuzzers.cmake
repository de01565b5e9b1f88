# cmake -DFUZZ_SOURCE=... -DFUZZ_BUILD=... -DFUZZ_CXX=... -DSORVANE_SOURCE_DIR=... -P build_fuzzers.cmake
# Configures (once) and builds the fuzz targets with clang; run as the set-up test of the fuzz runs.
if(NOT EXISTS ${FUZZ_BUILD}/build.ninja)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${FUZZ_SOURCE} -B ${FUZZ_BUILD} -G Ninja
                          -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=${FUZZ_CXX}
                          -DSORVANE_SOURCE_DIR=${SORVANE_SOURCE_DIR}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzz targets could not be configured with ${FUZZ_CXX}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FUZZ_BUILD} -j4 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz targets did not build (libFuzzer comes with clang's runtime, libclang-rt-dev)")
endif()
