vellicot_add_test(NAME test_transcriber QT LABELS unit
  SOURCES transcriber/TranscriberTest.cpp transcriber/ModelDownloaderTest.cpp
          transcriber/WhisperTranscriberTest.cpp transcriber/ReferenceFiles.h
          transcriber/FakeSpeechEngine.cpp transcriber/FakeSpeechEngine.h
          transcriber/TestHub.cpp transcriber/TestHub.h transcriber/Wait.h
  LIBS vellicot_services Qt6::Network)
