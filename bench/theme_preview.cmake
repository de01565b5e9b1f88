# Theme previews: one 960×540 PNG page and a 3-second GIF of the player page, rendered off screen by the
# real main screen, with the GIF's encoding on its own. Run under xvfb-run -a (llvmpipe).
if(TARGET sorvane_test_support)
  add_executable(bench_theme_preview ${CMAKE_CURRENT_LIST_DIR}/theme_preview.cpp)
  target_link_libraries(bench_theme_preview PRIVATE sorvane_app sorvane_test_support Qt6::Quick)
  target_include_directories(bench_theme_preview PRIVATE ${PROJECT_SOURCE_DIR}/app)
endif()
