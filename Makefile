# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build in build/ first.
# `make install` builds, then installs under PREFIX (staged under DESTDIR
# when set); `make uninstall` removes what the last install put in place.

BUILD_DIR ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: setup configure build run test install uninstall bench fuzz format clean

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd assets && ../$(BUILD_DIR)/murvane

# The prefix is compiled in (where the installed program finds its tree), so
# a new PREFIX reconfigures and rebuilds before installing.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR)

uninstall:
	@cmake -DMANIFEST="$(abspath $(BUILD_DIR))/install_manifest.txt" -DOWN_FOLDER=share/murvane \
	  -DDESTDIR="$(DESTDIR)" -P cmake/Uninstall.cmake

# The suite runs on trees of its own built with the checkers (build-asan/,
# build-tsan/; see tools/run-tests.sh). Each test that opens a window or starts
# the program does so on a virtual X display of its own, screen or not.
test: setup
	@bash tools/run-tests.sh $(JOBS)

# The fuzz targets (fuzz/, built with clang), FUZZ_SECONDS each, two at a
# time, each going on from its corpus of the last run. Findings are kept in
# $(BUILD_DIR)/fuzz/work/<target>/artifacts.
FUZZ_SECONDS ?= 60
fuzz: configure
	@cmake --build $(BUILD_DIR) --target murvane_fuzz -j $(JOBS)
	@status=0; (cd $(BUILD_DIR) && FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_KEEP_CORPUS=1 \
	  ctest -L '^fuzz$$' -j $(JOBS) --output-on-failure) || status=1; \
	bash fuzz/report.sh $(BUILD_DIR); exit $$status

# The benchmark table goes to standard output, progress to standard error. It
# runs on a virtual display of its own, started as the suite starts its own.
bench: build
	@bash tools/check-test-tools.sh
	@$(BUILD_DIR)/bench/murvane_bench

# Sustained use of the real program for SOAK_SECONDS, its memory and open
# descriptors sampled throughout; the suite runs a short version of it.
SOAK_SECONDS ?= 300
.PHONY: soak
soak: build
	@SOAK_SECONDS=$(SOAK_SECONDS) $(BUILD_DIR)/tests/murvane_soak_tests

# The README's picture: the first start as a new user sees it.
.PHONY: screenshot
screenshot: build
	@cd $(BUILD_DIR) && MURVANE_SCREENSHOT_OUT="$(CURDIR)/docs/screenshot.png" \
	  ctest -R '^ProgramScreenshot\.' --no-tests=error --output-on-failure

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR)
