# The search screen in a real Qt Quick scene against loopback services serving recorded answers.
# Full stacks let the leak check tell the scene graph's kept textures from ours.
sorvane_add_test(tst_search_screen LABELS search SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search_screen.cpp
  LIBS sorvane_app Qt6::Quick Qt6::Qml ENV "DBUS_SESSION_BUS_ADDRESS=disabled:"
  "ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0:fast_unwind_on_malloc=0" TIMEOUT 180)
target_include_directories(tst_search_screen PRIVATE ${PROJECT_SOURCE_DIR}/app)
