# Network routing: the modes and per-request proxy choice, the tunnel processes and the proxy engine bridge.
add_library(sorvane_network_routing STATIC
  ${CMAKE_CURRENT_LIST_DIR}/network_routing_service.cpp ${CMAKE_CURRENT_LIST_DIR}/network_routing_service.h
  ${CMAKE_CURRENT_LIST_DIR}/sing_box_engine.cpp ${CMAKE_CURRENT_LIST_DIR}/sing_box_engine.h
)
set_target_properties(sorvane_network_routing PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_network_routing PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_network_routing PUBLIC
  sorvane_network_profile sorvane_stream_relay sorvane_server_api sorvane_api_common sorvane_platform
  Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_network_routing)
