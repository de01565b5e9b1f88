# The SoundCloud, YouTube (Music) and Hitmo clients, the SoundCloud sign-in and the YouTube cookie jar.
add_library(sorvane_api_web STATIC
  ${CMAKE_CURRENT_LIST_DIR}/auth_service.cpp ${CMAKE_CURRENT_LIST_DIR}/auth_service.h
  ${CMAKE_CURRENT_LIST_DIR}/client_id_provider.cpp ${CMAKE_CURRENT_LIST_DIR}/client_id_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/hitmo_api.cpp ${CMAKE_CURRENT_LIST_DIR}/hitmo_api.h
  ${CMAKE_CURRENT_LIST_DIR}/soundcloud_api.cpp ${CMAKE_CURRENT_LIST_DIR}/soundcloud_api.h
  ${CMAKE_CURRENT_LIST_DIR}/youtube_music_api.cpp ${CMAKE_CURRENT_LIST_DIR}/youtube_music_api.h
  ${CMAKE_CURRENT_LIST_DIR}/youtube_web_client.cpp ${CMAKE_CURRENT_LIST_DIR}/youtube_web_client.h
  ${CMAKE_CURRENT_LIST_DIR}/youtube_cookie_service.cpp ${CMAKE_CURRENT_LIST_DIR}/youtube_cookie_service.h
  ${CMAKE_CURRENT_LIST_DIR}/web_service_hosts.cpp ${CMAKE_CURRENT_LIST_DIR}/web_service_hosts.h
)
target_include_directories(sorvane_api_web PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_api_web PUBLIC sorvane_platform sorvane_api_common sorvane_models Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_api_web)
set_target_properties(sorvane_api_web PROPERTIES AUTOMOC ON)
