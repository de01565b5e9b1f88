# The loopback relay that carries streams through the active proxy route to the media engine.
add_library(sorvane_stream_relay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_relay.cpp ${CMAKE_CURRENT_LIST_DIR}/audio_stream_relay.h
)
set_target_properties(sorvane_stream_relay PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_stream_relay PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_stream_relay PUBLIC sorvane_platform Qt6::Core Qt6::Network)
sorvane_register_app_library(sorvane_stream_relay)
