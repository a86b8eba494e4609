# The capture services of the desktop: with the platform's test doubles, and on the real
# display (Xvfb + openbox of scripts/test-session) with helper programs of another process.
vellicot_add_test(NAME test_capture_services QT LABELS unit
  SOURCES x11/test_capture_services.cpp x11/test_global_shortcuts.cpp x11/test_hotkey_manager.cpp
  LIBS vellicot_services)


vellicot_add_test(NAME test_x11_services QT LABELS x11 LOCKS display
  SOURCES x11/test_x11_services.cpp ${PROJECT_SOURCE_DIR}/tests/platform/x11/LockState.cpp
  LIBS vellicot_services X11::X11)
target_include_directories(test_x11_services PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/x11)
target_compile_definitions(test_x11_services PRIVATE
  VELLICOT_TEST_WINDOW="$<TARGET_FILE:vellicot_test_window>"
  VELLICOT_XTEST_KEY="$<TARGET_FILE:vellicot_xtest_key>")
add_dependencies(test_x11_services vellicot_test_window vellicot_xtest_key)
