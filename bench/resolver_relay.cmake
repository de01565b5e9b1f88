# Stream relay throughput next to a direct loopback download of the same file, and the fallback
# resolver's decision time uncached, from disk and from memory. Needs the test support library.
if(TARGET sorvane_test_support)
  add_executable(bench_resolver_relay ${CMAKE_CURRENT_LIST_DIR}/resolver_relay.cpp)
  target_link_libraries(bench_resolver_relay PRIVATE sorvane_resolver sorvane_stream_relay sorvane_test_support Qt6::Core Qt6::Network)
endif()
