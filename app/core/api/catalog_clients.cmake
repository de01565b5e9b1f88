# The Spotify and Yandex Music clients and the token sources their sign-in services implement.
add_library(sorvane_api_catalog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/spotify_api.cpp ${CMAKE_CURRENT_LIST_DIR}/spotify_api.h
  ${CMAKE_CURRENT_LIST_DIR}/spotify_token_source.h
  ${CMAKE_CURRENT_LIST_DIR}/yandex_music_api.cpp ${CMAKE_CURRENT_LIST_DIR}/yandex_music_api.h
  ${CMAKE_CURRENT_LIST_DIR}/yandex_token_source.h
)
set_target_properties(sorvane_api_catalog PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_api_catalog PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_api_catalog PUBLIC sorvane_platform sorvane_api_common sorvane_models Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_api_catalog)
