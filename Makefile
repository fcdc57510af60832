# Build messages go to standard error, so that `make run` prints the listing alone.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build run test sanitize bench clean

all: build

setup:
	@./tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) 1>&2

# The listing of the bundled example deck.
run: build
	@./$(BUILD)/terfld < examples/default.deck

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests and every example deck under AddressSanitizer and UBSan; any
# report fails the target.
SAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
sanitize: setup
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	@for deck in examples/*.deck; do \
	  ASAN_OPTIONS=detect_leaks=1 ./build-asan/terfld < $$deck > /dev/null || { echo "sanitizer: $$deck failed"; exit 1; }; \
	done; echo "sanitizer build: tests and examples clean"

# The five benchmark decks timed as whole processes, then the in-process
# benchmarks; a Release build of its own, so that build/ keeps its options.
bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTERFLD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS) --target terfld terfld_bench 1>&2
	@bench/run.sh build-bench

clean:
	rm -rf $(BUILD) build-bench
