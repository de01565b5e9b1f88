# What the whole-program benchmarks share: a private session bus, a null-sink sound server, fresh
# homes, MPRIS playback and the process's figures from /proc.
find_package(Qt6 REQUIRED COMPONENTS DBus)
add_library(bench_desktop_session STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_session.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_session.h)
target_include_directories(bench_desktop_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_desktop_session PUBLIC Qt6::Core Qt6::DBus)
