# Library services: hidden playlists and playlists imported from links.
add_library(sorvane_library_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/playlist_visibility_service.cpp ${CMAKE_CURRENT_LIST_DIR}/playlist_visibility_service.h
  ${CMAKE_CURRENT_LIST_DIR}/universal_playlist_import_service.cpp ${CMAKE_CURRENT_LIST_DIR}/universal_playlist_import_service.h
)
set_target_properties(sorvane_library_services PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_library_services PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_library_services PUBLIC sorvane_platform sorvane_models sorvane_api_web Qt6::Core Qt6::Network
  QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_library_services)
