# Build settings shared by every target, and the two third-party libraries:
# libjpeg and GoogleTest, from Debian natively and from build/deps for Windows.

set(FACETRY_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

if(WIN32)
  enable_language(RC)
  set(FACETRY_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/deps/i686" CACHE PATH
      "Windows builds of libjpeg-turbo and GoogleTest (made by scripts/setup.sh)")
  if(NOT EXISTS "${FACETRY_DEPS_PREFIX}/lib/libjpeg.a")
    message(FATAL_ERROR "No libjpeg for Windows in ${FACETRY_DEPS_PREFIX}: run scripts/setup.sh")
  endif()

  add_library(facetry_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(facetry_jpeg PROPERTIES
    IMPORTED_LOCATION "${FACETRY_DEPS_PREFIX}/lib/libjpeg.a"
    INTERFACE_INCLUDE_DIRECTORIES "${FACETRY_DEPS_PREFIX}/include")

  add_library(facetry_gtest STATIC IMPORTED GLOBAL)
  set_target_properties(facetry_gtest PROPERTIES
    IMPORTED_LOCATION "${FACETRY_DEPS_PREFIX}/lib/libgtest.a"
    INTERFACE_INCLUDE_DIRECTORIES "${FACETRY_DEPS_PREFIX}/include")
  add_library(facetry_gtest_main STATIC IMPORTED GLOBAL)
  set_target_properties(facetry_gtest_main PROPERTIES
    IMPORTED_LOCATION "${FACETRY_DEPS_PREFIX}/lib/libgtest_main.a"
    INTERFACE_LINK_LIBRARIES facetry_gtest)

  # Every program runs on a bare Windows: no MinGW runtime DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
else()
  find_package(JPEG REQUIRED)
  add_library(facetry_jpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(facetry_jpeg INTERFACE JPEG::JPEG)

  find_package(GTest REQUIRED)
  add_library(facetry_gtest INTERFACE IMPORTED GLOBAL)
  target_link_libraries(facetry_gtest INTERFACE GTest::gtest)
  add_library(facetry_gtest_main INTERFACE IMPORTED GLOBAL)
  target_link_libraries(facetry_gtest_main INTERFACE GTest::gtest_main)

  option(FACETRY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
  if(FACETRY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# A library of portable code: compiled natively and for Windows, never with
# Windows headers in reach of the native compiler.
function(facetry_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${FACETRY_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# A GoogleTest program. Natively it runs directly; in the Windows build CTest
# runs it through the cross-compiling emulator (Wine).
#   facetry_test(NAME LABEL [OWN_MAIN] SOURCES ... LIBS ...)
function(facetry_test name label)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${FACETRY_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} facetry_gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} facetry_gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 300)
  if(WIN32)
    # Wine tests share one prefix and one X server: one at a time.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()
