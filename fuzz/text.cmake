# Fuzz targets of the text services. The sources under test are compiled into each target,
# so they carry libFuzzer's coverage instrumentation and the sanitizers.
set(text_src ${PROJECT_SOURCE_DIR}/src/services/text)
set(text_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(vellicot_text_fuzzer name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${text_fuzz_flags})
  target_link_options(${name} PRIVATE ${text_fuzz_flags})
  target_link_libraries(${name} PRIVATE vellicot_defaults Qt6::Core Qt6::Gui ICU::uc ICU::i18n)
endfunction()

vellicot_text_fuzzer(fuzz_rtf_reader
  ${CMAKE_CURRENT_LIST_DIR}/text/fuzz_rtf_reader.cpp
  ${text_src}/RtfReader.cpp ${text_src}/RtfWriter.cpp ${text_src}/RichTextDocument.cpp)

vellicot_text_fuzzer(fuzz_text_cleanup
  ${CMAKE_CURRENT_LIST_DIR}/text/fuzz_text_cleanup.cpp
  ${text_src}/Cleaner.cpp ${text_src}/IcuRegex.cpp ${text_src}/SentenceSplitter.cpp
  ${text_src}/TemplateEngine.cpp ${text_src}/Categorizer.cpp
  ${PROJECT_SOURCE_DIR}/src/model/NoiseMarkers.cpp)
# renderTemplate needs the model's Template.
target_link_libraries(fuzz_text_cleanup PRIVATE vellicot_model)
