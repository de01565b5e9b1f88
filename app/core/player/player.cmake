# The player: the libmpv engine, stream choice, queue and transport, equalizer, the application side
# of the now-playing and spectrum channels, and the listening statistics.
add_library(sorvane_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_player_service.cpp ${CMAKE_CURRENT_LIST_DIR}/audio_player_service.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_spectrum_service.cpp ${CMAKE_CURRENT_LIST_DIR}/audio_spectrum_service.h
  ${CMAKE_CURRENT_LIST_DIR}/equalizer_service.cpp ${CMAKE_CURRENT_LIST_DIR}/equalizer_service.h
  ${CMAKE_CURRENT_LIST_DIR}/listening_stats_service.cpp ${CMAKE_CURRENT_LIST_DIR}/listening_stats_service.h
  ${CMAKE_CURRENT_LIST_DIR}/mpv_engine.cpp ${CMAKE_CURRENT_LIST_DIR}/mpv_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/mpv_library.cpp ${CMAKE_CURRENT_LIST_DIR}/mpv_library.h
  ${CMAKE_CURRENT_LIST_DIR}/now_playing_manager.cpp ${CMAKE_CURRENT_LIST_DIR}/now_playing_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/player_hooks.h
  ${CMAKE_CURRENT_LIST_DIR}/stream_resolver.cpp ${CMAKE_CURRENT_LIST_DIR}/stream_resolver.h
)
set_target_properties(sorvane_player PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_player PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_player PUBLIC sorvane_platform sorvane_models sorvane_server_api
  Qt6::Core Qt6::Network QCoro6::Core ${CMAKE_DL_LIBS})
# libmpv's headers only: the library itself is loaded at run time (mpv_library.h says why).
target_include_directories(sorvane_player PRIVATE $<TARGET_PROPERTY:PkgConfig::MPV,INTERFACE_INCLUDE_DIRECTORIES>)
sorvane_register_app_library(sorvane_player)
