# The scene window and texture preparation in this process, with a real GL.
facetry_test(win_scene win SOURCES scene/SceneWindowTest.cpp scene/PrepareTextureTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_scene_win facetry_showwriter facetry_jpeg shell32 gdi32 user32 opengl32)
# Fifty creations and a thousand refills with a real GL under Wine: minutes
# on a slow or busy machine, more than the usual limit allows.
set_tests_properties(win_scene PROPERTIES TIMEOUT 1500)

# Which picture each face shows, frame by frame, with the angles stepped by
# timer messages sent to the window.
facetry_test(win_frames win SOURCES scene/FrameTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/FrameCases.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_scene_win facetry_showwriter facetry_jpeg shell32 gdi32 user32 opengl32)
# The same frames with three workers loading the pictures, with the window's
# thread alone, and through a scene palette (the window's thread prepares
# every picture then).
set_tests_properties(win_frames PROPERTIES ENVIRONMENT "FACETRY_LOAD_WORKERS=3")
add_test(NAME win_frames_without_workers COMMAND win_frames)
set_tests_properties(win_frames_without_workers PROPERTIES LABELS win TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=0")
# Smooth pictures keep every face's picture where the table says.
add_test(NAME win_frames_smooth COMMAND win_frames)
set_tests_properties(win_frames_smooth PROPERTIES LABELS win TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=3;FACETRY_FRAMES_SMOOTH=1")
add_test(NAME win_frames_with_palette COMMAND win_frames)
set_tests_properties(win_frames_with_palette PROPERTIES LABELS win TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=3;FACETRY_SCENE_PALETTE=1")

# The portable stretch of the texture images against the system's own.
facetry_test(win_texture_stretch win SOURCES scene/TextureStretchTest.cpp LIBS facetry_scene_core gdi32)

# The still frames of the table, here under Wine and from the Linux host's
# scene natively, agree within a stated tolerance.
set(FACETRY_NATIVE_BUILD "${CMAKE_BINARY_DIR}/../native" CACHE PATH
    "The native build beside this one, whose frame table the Windows frames are compared with")
add_test(NAME win_frames_match_native COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scene/frames-match-native.sh
  $<TARGET_FILE:win_frames> ${FACETRY_NATIVE_BUILD}/tests/linux/linux_frames ${CMAKE_SOURCE_DIR}/tests/unit/mesa-leaks.supp)
set_tests_properties(win_frames_match_native PROPERTIES LABELS win TIMEOUT 600 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=3")
# And smooth, with textures made for the same window on both.
add_test(NAME win_frames_smooth_match_native COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scene/frames-match-native.sh
  $<TARGET_FILE:win_frames> ${FACETRY_NATIVE_BUILD}/tests/linux/linux_frames ${CMAKE_SOURCE_DIR}/tests/unit/mesa-leaks.supp)
set_tests_properties(win_frames_smooth_match_native PROPERTIES LABELS win TIMEOUT 600 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=3;FACETRY_FRAMES_SMOOTH=1")
