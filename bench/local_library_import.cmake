# Local library: import of a generated folder of tagged audio files, and loading that library at start-up.
if(TARGET sorvane_test_support)
  add_executable(bench_local_library_import ${CMAKE_CURRENT_LIST_DIR}/local_library_import.cpp)
  target_link_libraries(bench_local_library_import PRIVATE sorvane_storage sorvane_test_support Qt6::Core)
endif()
