# Platform pieces behind the capture services: the screenshot tool and the screens.
vellicot_add_test(NAME test_capture_platform QT LABELS unit
  SOURCES capture/CapturePlatformTest.cpp
  LIBS vellicot_platform)
