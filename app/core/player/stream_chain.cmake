# The stream choice as the application wires it: offline files, the clients' own streams with their
# headers, the fallback resolver, and the offline store following the player.
add_library(sorvane_stream_chain STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stream_chain.cpp ${CMAKE_CURRENT_LIST_DIR}/stream_chain.h
)
target_include_directories(sorvane_stream_chain PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_stream_chain PUBLIC sorvane_player sorvane_resolver sorvane_storage sorvane_api_web
  sorvane_api_catalog sorvane_server_api Qt6::Core Qt6::Network QCoro6::Core)
sorvane_register_app_library(sorvane_stream_chain)
