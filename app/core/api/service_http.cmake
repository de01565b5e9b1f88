# What every music service client shares: configured hosts, addresses, JSON bodies, failure texts.
add_library(sorvane_api_common STATIC
  ${CMAKE_CURRENT_LIST_DIR}/service_http.cpp ${CMAKE_CURRENT_LIST_DIR}/service_http.h
)
target_include_directories(sorvane_api_common PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_api_common PUBLIC sorvane_platform Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
sorvane_register_app_library(sorvane_api_common)
