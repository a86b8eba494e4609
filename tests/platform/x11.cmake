# The desktop layer on X11: helper programs of another process (also used by the services'
# tests) and the tests on the real display (Xvfb + openbox of scripts/test-session).
add_executable(vellicot_test_window x11/test_window.cpp)
target_link_libraries(vellicot_test_window PRIVATE Qt6::Widgets X11::X11)
add_executable(vellicot_xtest_key x11/xtest_key.cpp)
target_link_libraries(vellicot_xtest_key PRIVATE X11::X11 X11::Xtst)

vellicot_add_test(NAME test_x11_platform QT LABELS x11 LOCKS display audio
  SOURCES x11/test_x11_platform.cpp x11/LockState.cpp
  LIBS vellicot_platform X11::X11)
target_include_directories(test_x11_platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/x11)
target_compile_definitions(test_x11_platform PRIVATE
  VELLICOT_TEST_WINDOW="$<TARGET_FILE:vellicot_test_window>"
  VELLICOT_XTEST_KEY="$<TARGET_FILE:vellicot_xtest_key>")
add_dependencies(test_x11_platform vellicot_test_window vellicot_xtest_key)

