# The application theme, the shell's decoration rules and what the shell reads of the appearance
# services.
add_library(sorvane_theme STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/app_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/color_scheme.cpp ${CMAKE_CURRENT_LIST_DIR}/color_scheme.h
  ${CMAKE_CURRENT_LIST_DIR}/shell_appearance.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_appearance.h
  ${CMAKE_CURRENT_LIST_DIR}/shell_metrics.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_metrics.h
  ${CMAKE_CURRENT_LIST_DIR}/sorvane_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/sorvane_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/tinted_svg.cpp ${CMAKE_CURRENT_LIST_DIR}/tinted_svg.h
)
set_target_properties(sorvane_theme PROPERTIES AUTOMOC ON)
target_include_directories(sorvane_theme PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(sorvane_theme PUBLIC sorvane_platform Qt6::Core Qt6::Gui Qt6::Svg)
sorvane_register_app_library(sorvane_theme)

# The shell's icons and the logo, under :/sorvane/icons/.
set(_sorvane_shell_icons
  close download_circle download_circle_fill home home_fill library library_fill minus music_note person
  pin pin_fill play player player_fill search settings sorv_logo sorv_ti square squares verified)
list(TRANSFORM _sorvane_shell_icons PREPEND ${PROJECT_SOURCE_DIR}/app/assets/icons/)
list(TRANSFORM _sorvane_shell_icons APPEND .svg)
qt_add_resources(sorvane_theme "sorvane_shell_icons"
  PREFIX /sorvane
  BASE ${PROJECT_SOURCE_DIR}/app/assets
  FILES ${_sorvane_shell_icons}
)
