# libFuzzer target for the speech engine's model loader.
#   cmake -S . -B build-fuzz -G Ninja -DVELLICOT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
#   cmake --build build-fuzz --target fuzz_engine_loader
#   build-fuzz/fuzz/fuzz_engine_loader -max_len=2000000 -rss_limit_mb=4096 CORPUS_DIR
# The seed corpus is made by the target `fuzz_engine_corpus` (a small generated model and its variants).
add_executable(fuzz_engine_loader ${CMAKE_CURRENT_LIST_DIR}/engine/fuzz_model_loader.cpp)
target_compile_options(fuzz_engine_loader PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_engine_loader PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_engine_loader PRIVATE vellicot_defaults vellicot_engine)

set(engine_corpus ${CMAKE_CURRENT_BINARY_DIR}/engine-corpus)
set(engine_generator ${PROJECT_SOURCE_DIR}/tests/data/engine/make_random_model.py)
add_custom_target(fuzz_engine_corpus
  COMMAND ${CMAKE_COMMAND} -E make_directory ${engine_corpus}
  COMMAND python3 ${engine_generator} --out ${engine_corpus}/f16.bin --n-audio-state 8 --n-audio-head 2
          --n-audio-layer 1 --n-text-layer 1 --n-audio-ctx 4 --n-text-ctx 8 --seed 1 > /dev/null
  COMMAND python3 ${engine_generator} --out ${engine_corpus}/q8.bin --n-audio-state 32 --n-audio-head 1
          --n-audio-layer 1 --n-text-layer 1 --n-audio-ctx 4 --n-text-ctx 8 --wtype q8_0 --seed 2 > /dev/null
  COMMAND python3 ${engine_generator} --out ${engine_corpus}/q5.bin --n-audio-state 32 --n-audio-head 1
          --n-audio-layer 1 --n-text-layer 1 --n-audio-ctx 4 --n-text-ctx 8 --wtype q5_1 --n-vocab 51864
          --seed 3 > /dev/null
  VERBATIM)
