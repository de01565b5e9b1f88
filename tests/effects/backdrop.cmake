# The backdrop's picture, GIF and video layers, its brightness sampling, and the animated picture player.
sorvane_add_test(tst_gif_frame_player LABELS effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gif_frame_player.cpp
  LIBS sorvane_app Qt6::Quick Qt6::Qml)
# The pictures' textures Qt Quick keeps past the end are known (lsan.supp); they are told apart only by
# full stacks, which the fast unwinder loses in Qt's own frames.
sorvane_add_test(tst_backdrop_layers LABELS effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backdrop_layers.cpp
  LIBS sorvane_app Qt6::Quick Qt6::Qml
  ENV "ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0:fast_unwind_on_malloc=0")
target_include_directories(tst_backdrop_layers PRIVATE ${PROJECT_SOURCE_DIR}/tests/player)
# The video drawn through libmpv's OpenGL renderer needs the X server's GL (llvmpipe under Xvfb); the GL
# driver's own allocations are not the program's leaks.
sorvane_add_test(tst_video_backdrop LABELS effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_video_backdrop.cpp
  LIBS sorvane_app Qt6::Quick Qt6::Qml
  ENV "QT_QPA_PLATFORM=xcb" "QT_QUICK_BACKEND=" "QT_XCB_GL_INTEGRATION=xcb_glx" "ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0")
# The custom track cover in the artwork views, and the creator's and workshop's GIF previews.
sorvane_add_test(tst_custom_cover LABELS effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_custom_cover.cpp
  LIBS sorvane_app Qt6::Quick Qt6::Qml)
