# The X server as the whole-program benchmarks' hands and eyes: pointer moves, real clicks (XTest), the
# program's window by process id and its pixels.
if(TARGET sorvane_test_support)
  pkg_check_modules(BENCH_XDISPLAY REQUIRED IMPORTED_TARGET xcb xcb-xtest)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_library(bench_x_display STATIC ${CMAKE_CURRENT_LIST_DIR}/x_display.cpp ${CMAKE_CURRENT_LIST_DIR}/x_display.h)
  target_include_directories(bench_x_display PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_x_display PUBLIC Qt6::Gui PRIVATE PkgConfig::BENCH_XDISPLAY)
endif()
