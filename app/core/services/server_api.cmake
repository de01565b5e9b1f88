# The server API frame: host choice and address builders, the app-wide host rewrite, the device id.
add_library(sorvane_server_api STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_id_service.cpp ${CMAKE_CURRENT_LIST_DIR}/device_id_service.h
  ${CMAKE_CURRENT_LIST_DIR}/sorvane_api_config.cpp ${CMAKE_CURRENT_LIST_DIR}/sorvane_api_config.h
  ${CMAKE_CURRENT_LIST_DIR}/sorvane_http_overrides.cpp ${CMAKE_CURRENT_LIST_DIR}/sorvane_http_overrides.h
)
target_include_directories(sorvane_server_api PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_server_api PUBLIC sorvane_platform Qt6::Core Qt6::Network Qt6::Qml)
set_target_properties(sorvane_server_api PROPERTIES AUTOMOC ON)
sorvane_register_app_library(sorvane_server_api)
