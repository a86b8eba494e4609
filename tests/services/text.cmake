# Text services: clean-up, categories, templates, merger, agent brief, Markdown bundle, RTF.
file(GLOB text_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/*.cpp)
vellicot_add_test(NAME test_text_services QT LABELS unit
  SOURCES ${text_test_sources}
  LIBS vellicot_services)
