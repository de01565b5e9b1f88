add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE Qt6::Core)
target_compile_definitions(bench_startup PRIVATE SORVANE_RUNNER_PATH="$<TARGET_FILE:sorvane>")
add_dependencies(bench_startup sorvane)
