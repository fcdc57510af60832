BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@./tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The listing of the bundled example deck.
run: build
	@./$(BUILD)/terfld < examples/default.deck

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: configure
	@cmake -S . -B $(BUILD) -DTERFLD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target terfld_bench
	@./$(BUILD)/bench/terfld_bench

clean:
	rm -rf $(BUILD)
