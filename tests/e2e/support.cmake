# Shared by every end-to-end test program here.
add_library(facetry_e2e_support STATIC support/E2E.cpp)
target_compile_options(facetry_e2e_support PRIVATE ${FACETRY_WARNINGS})
target_include_directories(facetry_e2e_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(facetry_e2e_support PUBLIC gdi32 user32 advapi32)
# A saver folder with its show file, for the tests that start the saver.
add_library(facetry_e2e_saver_folder STATIC support/SaverFolder.cpp)
target_compile_options(facetry_e2e_saver_folder PRIVATE ${FACETRY_WARNINGS})
target_link_libraries(facetry_e2e_saver_folder PUBLIC facetry_e2e_support facetry_showwriter facetry_gtest)
# Screenshots that the tests save for a person to look at.
set(FACETRY_E2E_SHOTS ${CMAKE_BINARY_DIR}/e2e-shots)
file(MAKE_DIRECTORY ${FACETRY_E2E_SHOTS})
