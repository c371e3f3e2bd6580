# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test
# make fuzz  - run the fuzz targets for a while (needs clang)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/constructor $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

fuzz: build
	cmake --build $(BUILD_DIR) --target fuzz

# the micro-benchmarks, then the game's figures beside a bare SDL2 program (needs X or xvfb-run)
bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@bench/run.py $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
