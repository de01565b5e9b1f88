# CPU of the whole player process under an X server: idle on the first-run setup and on the main
# screen, playing a local track with each player bar style, and playing and paused in the now-playing
# view (each visualiser style, the blurred-artwork backdrop, the lyrics panel), side by side with
# Strawberry playing the same file where it is installed. Run under xvfb-run -a.
if(TARGET sorvane_test_support)
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  add_executable(bench_cpu ${CMAKE_CURRENT_LIST_DIR}/cpu_usage.cpp)
  target_link_libraries(bench_cpu PRIVATE sorvane_app sorvane_test_support bench_desktop_session bench_x_display Qt6::Core Qt6::Gui Qt6::DBus)
  target_include_directories(bench_cpu PRIVATE ${PROJECT_SOURCE_DIR}/app)
  target_compile_definitions(bench_cpu PRIVATE SORVANE_RUNNER_PATH="$<TARGET_FILE:sorvane>")
  add_dependencies(bench_cpu sorvane)
endif()
