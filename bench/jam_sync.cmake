# Two real players (libmpv, null output) in one listening room on the loopback room server, the guest's
# traffic delayed: the difference of their playback positions over 60 s. Needs the test support library.
if(TARGET sorvane_test_support)
  add_executable(bench_jam_sync ${CMAKE_CURRENT_LIST_DIR}/jam_sync.cpp)
  target_link_libraries(bench_jam_sync PRIVATE sorvane_jam sorvane_test_support Qt6::Core)
endif()
