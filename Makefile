# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps configure build test-sanitize clean format format-check

# Builds only the application, not the tests and benchmarks.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vellicot
	./$(BUILD_DIR)/src/app/vellicot

test: build
	scripts/test-session ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

deps:
	scripts/install-deps

# A configured build folder configures itself again when a CMakeLists.txt changes; running
# CMake anyway cost seconds before every start on a busy machine.
configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The same tests once more under AddressSanitizer and UBSan, in a build folder of their own.
# A UBSan report fails its test instead of scrolling past.
test-sanitize:
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(MAKE) test BUILD_DIR=build-sanitize CMAKE_FLAGS="-DVELLICOT_SANITIZE=ON -DVELLICOT_BUILD_BENCH=OFF"

# The sources in the style of .clang-format; CI checks it before building.
format: deps
	scripts/format

format-check: deps
	scripts/format --check

clean:
	rm -rf $(BUILD_DIR) build-sanitize
