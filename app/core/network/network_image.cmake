# The shared disk cache behind every network picture (artwork, avatars).
add_library(sorvane_network_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/network_image_cache.cpp ${CMAKE_CURRENT_LIST_DIR}/network_image_cache.h
)
set_target_properties(sorvane_network_image PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_network_image PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_network_image PUBLIC sorvane_platform Qt6::Core Qt6::Gui Qt6::Network QCoro6::Core)
sorvane_register_app_library(sorvane_network_image)
