# One settings write (a volume step) with 0, 1,000 and 10,000 likes stored: the time it costs the UI
# thread, next to the write itself on the worker. Liked tracks are recorded SoundCloud records when the
# real fixtures are there.
if(TARGET sorvane_test_support)
  add_executable(bench_settings_write ${CMAKE_CURRENT_LIST_DIR}/settings_write.cpp)
  target_link_libraries(bench_settings_write PRIVATE sorvane_storage sorvane_test_support Qt6::Core)
endif()
