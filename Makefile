# make run   - install what the build needs, build, start the game
# make test  - the same plus the test tools, build with the tests and benchmarks, run every test
#              (and, with clang, each fuzz target once over its seed inputs)
# make install [PREFIX=/usr/local] [DESTDIR=...] - install the built game, stripped (sudo only
#              when the prefix is not writable); make uninstall takes exactly that away again
# make package - the .debs of the game in build/package (constructor, constructor-data,
#              constructor-dbgsym; they install under /usr)
# make screenshots - refresh docs/screenshots (the README's pictures) from the built game
# make sanitize - the tests under address and undefined-behaviour sanitizers, and those that
#              use threads under the thread sanitizer (trees build-asan, build-tsan)
# make fuzz  - each fuzz target for FUZZ_SECONDS (default 600), FUZZ_JOBS (default 4) at once
# The build's own makes would print "Entering directory" and "Leaving directory" around each step.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARGS ?=
# ON: the tests and benchmarks are built too (make test does this itself).
BUILD_TESTING ?= OFF
PREFIX ?= /usr/local
DESTDIR ?=

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
# The tests that start threads of their own, for the thread sanitizer.
TSAN_TESTS ?= engine_core_tests engine_data_tests engine_render_tests engine_audio_tests game_core_tests platform_tests platform_web_tests ads_tests

.PHONY: all deps test-deps configure build run test bench install uninstall package screenshots clean sanitize \
        fuzz fuzz-build fuzz-regress

all: build

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

# Once, or when BUILD_TESTING changes; after that the build itself notices changed CMake files.
configure: deps
	@if ! grep -qsx "BUILD_TESTING:BOOL=$(BUILD_TESTING)" $(BUILD_DIR)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$(BUILD_TESTING) >/dev/null; fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/constructor $(ARGS)

test: test-deps
	@$(MAKE) --no-print-directory build BUILD_TESTING=ON
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory fuzz-regress; \
	  else echo "clang++ is not installed: the fuzz targets are not run"; fi

# the micro-benchmarks, then the game's figures beside a bare SDL2 program, interleaved run by run on
# Xvfb screens of its own (BENCH_CPUS, BENCH_RUNS, BENCH_SIZES: see bench/run.py)
bench: test-deps
	@$(MAKE) --no-print-directory build BUILD_TESTING=ON
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@bench/run.py $(BUILD_DIR)

# The copy goes through sudo only when the target folder is not writable (a parent's
# `make install` into /usr/local); a DESTDIR of one's own needs none. The DESTDIR and prefix
# are recorded beside the list of installed files, and uninstall removes exactly those files
# under that root (a different DESTDIR given to it is refused).
install: build
	@DESTDIR="$(DESTDIR)" scripts/install-tree install $(BUILD_DIR) $(PREFIX)

uninstall:
	@scripts/install-tree uninstall $(BUILD_DIR) $(if $(filter command line environment,$(origin DESTDIR)),"$(DESTDIR)")

# From the program this tree built (make test's build serves as well): no second build.
package: build
	@cmake --build $(BUILD_DIR) --target debs

screenshots: build
	@cmake --build $(BUILD_DIR) --target screenshots

fuzz-build: test-deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONSTRUCTOR_FUZZ=ON \
	  -DCONSTRUCTOR_WERROR=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Each target over its seeds once: a quick regression run, not a campaign.
fuzz-regress: fuzz-build
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS)

# New inputs found go to $(FUZZ_DIR)/corpus/<target>; crashes to $(FUZZ_DIR)/crashes/.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_DIR)/crashes
	@ls $(FUZZ_DIR)/fuzz | sed 's/^fuzz_//' | xargs -P $(FUZZ_JOBS) -I{} sh -c \
	  'mkdir -p $(FUZZ_DIR)/corpus/{} && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(FUZZ_DIR)/fuzz/fuzz_{} -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 $$(cat tests/fuzz/{}.args 2>/dev/null) \
	   -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/crashes/{}- $(FUZZ_DIR)/corpus/{} tests/fuzz/corpus/{} \
	   > $(FUZZ_DIR)/fuzz-{}.log 2>&1; echo "fuzz_{}: exit $$?, $$(grep -o "stat::number_of_executed_units: *[0-9]*" $(FUZZ_DIR)/fuzz-{}.log | grep -o "[0-9]*$$") runs"'

sanitize: test-deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONSTRUCTOR_SANITIZE=address,undefined \
	  -DBUILD_TESTING=ON -DCONSTRUCTOR_BENCH=OFF -DCONSTRUCTOR_DOC_SCREENSHOTS=OFF >/dev/null
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONSTRUCTOR_SANITIZE=thread \
	  -DBUILD_TESTING=ON -DCONSTRUCTOR_BENCH=OFF -DCONSTRUCTOR_DOC_SCREENSHOTS=OFF >/dev/null
	@TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp ctest --test-dir build-tsan --output-on-failure -j $(JOBS) \
	  -L "^($(shell echo $(TSAN_TESTS) | tr ' ' '|'))$$"

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) build-asan build-tsan
