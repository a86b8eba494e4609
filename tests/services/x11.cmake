# The capture services of the desktop: with the platform's test doubles, and on the real
# display (Xvfb + openbox of scripts/test-session) with helper programs of another process.
vellicot_add_test(NAME test_capture_services QT LABELS unit
  SOURCES x11/test_capture_services.cpp x11/test_global_shortcuts.cpp x11/test_hotkey_manager.cpp
  LIBS vellicot_services)

