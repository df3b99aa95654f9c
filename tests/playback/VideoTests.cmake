# The video tests (included from this folder's CMakeLists.txt). Those that open real files play the
# clips of scripts/make-test-videos.sh, made once per build directory by the fixture below and found
# through VELQUOR_TEST_VIDEOS.
set(velquor_test_videos ${CMAKE_BINARY_DIR}/test-videos)
add_test(NAME playback_make_test_videos
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-test-videos.sh ${velquor_test_videos})
set_tests_properties(playback_make_test_videos PROPERTIES FIXTURES_SETUP test_videos TIMEOUT 600)

# Marks a test that plays the generated clips.
function(velquor_uses_test_videos name)
    if(TEST ${name})
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VELQUOR_TEST_VIDEOS=${velquor_test_videos}")
        set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED test_videos)
        # Real decoding pipelines report errors on their own schedule; run alone, a busy machine
        # cannot push them past the test's waits.
        set_property(TEST ${name} PROPERTY RUN_SERIAL TRUE)
    endif()
endfunction()

velquor_add_test(tst_video_fit_layout SOURCES tst_video_fit_layout.cpp)
velquor_add_test(tst_single_media SOURCES tst_single_media.cpp FakeVideoPlayer.h VideoTestRig.h
                 LIBS ManagementSimulator)
velquor_add_test(tst_video_preload SOURCES tst_video_preload.cpp FakeVideoPlayer.h VideoTestRig.h
                 LIBS ManagementSimulator)
velquor_add_test(tst_media_video_player SOURCES tst_media_video_player.cpp FakeVideoPlayer.h VideoTestRig.h
                 LIBS ManagementSimulator Qt6::Multimedia TIMEOUT 240)
velquor_uses_test_videos(tst_media_video_player)
velquor_add_test(tst_single_media_view SOURCES tst_single_media_view.cpp FakeVideoPlayer.h VideoTestRig.h
                 LIBS ManagementSimulator Qt6::Quick NEEDS_DISPLAY TIMEOUT 120)
velquor_uses_test_videos(tst_single_media_view)
velquor_add_test(tst_media_views_wiring SOURCES tst_media_views_wiring.cpp TIMEOUT 120)
velquor_uses_test_videos(tst_media_views_wiring)
velquor_add_test(tst_video_surface SOURCES tst_video_surface.cpp FakeVideoPlayer.h VideoTestRig.h
                 LIBS ManagementSimulator Qt6::Quick Qt6::Multimedia NEEDS_DISPLAY)
