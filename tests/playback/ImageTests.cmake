# The picture view tests (included from this folder's CMakeLists.txt).
velquor_add_test(tst_image_fit SOURCES tst_image_fit.cpp)
velquor_add_test(tst_signage_network_image SOURCES tst_signage_network_image.cpp
                 LIBS ManagementSimulator Qt6::Quick)
target_include_directories(tst_signage_network_image PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../cache)
velquor_add_test(tst_signage_network_image_screens SOURCES tst_signage_network_image_screens.cpp
                 LIBS ManagementSimulator Qt6::Quick NEEDS_DISPLAY)
target_include_directories(tst_signage_network_image_screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../cache)
