# Capture services: audio capture, permissions, screenshots, update check.
vellicot_add_test(NAME test_capture_audio QT LABELS unit
  SOURCES capture/AudioCaptureTest.cpp capture/SoundFile.h capture/WaitUntil.h
  LIBS vellicot_services PkgConfig::SNDFILE)
vellicot_add_test(NAME test_capture_microphone QT LABELS audio
  SOURCES capture/MicrophoneRecordingTest.cpp capture/SoundFile.h capture/WaitUntil.h
  LIBS vellicot_services PkgConfig::SNDFILE
  LOCKS audio)
vellicot_add_test(NAME test_capture_permissions QT LABELS unit
  SOURCES capture/PermissionsManagerTest.cpp
  LIBS vellicot_services)
vellicot_add_test(NAME test_capture_permissions_x11 QT LABELS x11
  SOURCES capture/X11PermissionsTest.cpp
  LIBS vellicot_services
  LOCKS display)
vellicot_add_test(NAME test_capture_screenshots QT LABELS unit
  SOURCES capture/ScreenshotServiceTest.cpp
  LIBS vellicot_services)
vellicot_add_test(NAME test_capture_screenshots_x11 QT LABELS x11
  SOURCES capture/MaimScreenshotTest.cpp capture/WaitUntil.h
  LIBS vellicot_services
  LOCKS display)
vellicot_add_test(NAME test_capture_updates QT LABELS unit
  SOURCES capture/UpdateManagerTest.cpp
  LIBS vellicot_services)
