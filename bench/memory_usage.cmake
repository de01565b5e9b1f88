# Memory (PSS, broken down by mapping) of the whole player process under an X server after it
# settles: idle on the main screen, playing a local track, playing a loopback stream. Run under xvfb-run -a.
if(TARGET sorvane_test_support)
  add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/memory_usage.cpp)
  target_link_libraries(bench_memory PRIVATE sorvane_models sorvane_test_support bench_desktop_session Qt6::Core Qt6::DBus)
  target_include_directories(bench_memory PRIVATE ${PROJECT_SOURCE_DIR}/app)
  target_compile_definitions(bench_memory PRIVATE SORVANE_RUNNER_PATH="$<TARGET_FILE:sorvane>")
  add_dependencies(bench_memory sorvane)
endif()
