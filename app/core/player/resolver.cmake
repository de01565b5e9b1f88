# The scored fallback search for tracks without a stream of their own, its disk caches, the service
# clients as its searches, and the stream choice routed through the loopback relay.
add_library(sorvane_resolver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_fallback_resolver.cpp ${CMAKE_CURRENT_LIST_DIR}/audio_fallback_resolver.h
  ${CMAKE_CURRENT_LIST_DIR}/fallback_scorer.cpp ${CMAKE_CURRENT_LIST_DIR}/romanizer.cpp ${CMAKE_CURRENT_LIST_DIR}/romanizer.h
  ${CMAKE_CURRENT_LIST_DIR}/fallback_sources.cpp ${CMAKE_CURRENT_LIST_DIR}/fallback_sources.h
  ${CMAKE_CURRENT_LIST_DIR}/routed_stream_resolver.cpp ${CMAKE_CURRENT_LIST_DIR}/routed_stream_resolver.h
)
set_target_properties(sorvane_resolver PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_resolver PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_resolver PUBLIC sorvane_platform sorvane_models sorvane_player sorvane_stream_relay
  sorvane_api_web sorvane_api_catalog Qt6::Core Qt6::Network QCoro6::Core)
sorvane_register_app_library(sorvane_resolver)
