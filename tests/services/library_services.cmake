sorvane_add_test(test_playlist_visibility LABELS media-library
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_playlist_visibility.cpp
  LIBS sorvane_library_services)
sorvane_add_test(test_playlist_import LABELS media-library
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_playlist_import.cpp
  LIBS sorvane_library_services)
