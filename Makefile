# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build in build/ first.

BUILD_DIR ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: setup configure build run test bench fuzz format clean

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd assets && ../$(BUILD_DIR)/murvane

# Window tests need an X display; on a machine without a screen the suite
# runs under a virtual one.
test: build
	@bash tools/run-tests.sh $(BUILD_DIR) $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR)
