# CPU and frame intervals of the whole player process on the main screen with each visual effect (particles,
# the custom cursor moving, the video backdrop, unfocused under pause-on-blur), side by side. Run under
# xvfb-run -a.
if(TARGET sorvane_test_support)
  add_executable(bench_effects ${CMAKE_CURRENT_LIST_DIR}/effects_cpu.cpp)
  target_link_libraries(bench_effects PRIVATE bench_desktop_session bench_x_display Qt6::Core Qt6::Gui)
  target_compile_definitions(bench_effects PRIVATE SORVANE_RUNNER_PATH="$<TARGET_FILE:sorvane>")
  add_dependencies(bench_effects sorvane)
endif()
