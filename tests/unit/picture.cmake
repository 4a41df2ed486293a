# The picture pipeline: extraction and loading, with fixtures encoded by the
# tests, libjpeg-turbo's test images and real photos.
facetry_test(unit_picture unit SOURCES PictureExtractTest.cpp BitmapLoadTest.cpp DecodeScaleTest.cpp
  LIBS facetry_picture_core)
target_compile_definitions(unit_picture PRIVATE
  FACETRY_TESTIMAGES="${CMAKE_SOURCE_DIR}/build/deps/libjpeg-turbo/testimages"
  FACETRY_PHOTOS="/usr/share/backgrounds/mate")
