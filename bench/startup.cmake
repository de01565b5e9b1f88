# Start-up: process start to the first frame of the player, in an empty home and in a home holding a
# 5,000-track local library, next to the floor of a bare Qt Quick window in the same run.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE Qt6::Core Qt6::Gui Qt6::Quick)
target_compile_definitions(bench_startup PRIVATE SORVANE_RUNNER_PATH="$<TARGET_FILE:sorvane>")
if(TARGET sorvane_test_support AND TARGET sorvane_storage)
  target_link_libraries(bench_startup PRIVATE sorvane_storage sorvane_test_support)
  target_compile_definitions(bench_startup PRIVATE SORVANE_BENCH_LIBRARY=1)
endif()
add_dependencies(bench_startup sorvane)
