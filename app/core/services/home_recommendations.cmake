# The home screen's recommendation sections.
add_library(sorvane_home_recommendations STATIC
  ${CMAKE_CURRENT_LIST_DIR}/home_recommendations_service.cpp ${CMAKE_CURRENT_LIST_DIR}/home_recommendations_service.h
)
set_target_properties(sorvane_home_recommendations PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_home_recommendations PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_home_recommendations PUBLIC sorvane_platform sorvane_models sorvane_wave sorvane_storage
  sorvane_api_web sorvane_api_catalog Qt6::Core Qt6::Network QCoro6::Core)
sorvane_register_app_library(sorvane_home_recommendations)
