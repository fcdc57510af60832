# Build messages go to standard error, so that `make run` prints the listing alone.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build python run test sanitize tsan install fuzz bench clean

all: build

setup:
	@./tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) 1>&2

# The Python module alone, into build/python/.
python: configure
	@cmake --build $(BUILD) -j $(JOBS) --target terfld_python 1>&2

# The listing of the bundled example deck; the program alone is built.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target terfld 1>&2
	@./$(BUILD)/terfld < examples/default.deck

# Everything (the tests, the Python module), then the tests.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests and every example deck under AddressSanitizer and UBSan; any
# report fails the target. The Python module is left out of both sanitizer
# builds: an instrumented module cannot load into Debian's interpreter.
SAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
sanitize: setup
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" -DTERFLD_PYTHON=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	@for deck in examples/*.deck; do \
	  ASAN_OPTIONS=detect_leaks=1 ./build-asan/terfld < $$deck > /dev/null || { echo "sanitizer: $$deck failed"; exit 1; }; \
	done; echo "sanitizer build: tests and examples clean"

# Runs on several threads at once under ThreadSanitizer, in build-tsan; any
# report fails the target.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
tsan: setup
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" -DTERFLD_PYTHON=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target api_tests
	@TSAN_OPTIONS=halt_on_error=1 ./build-tsan/tests/api_tests --gtest_filter='Threads.*'

# The command, the library, its header, the CMake package, terfld.pc and
# the Python module under PREFIX.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The deck fuzzer (clang's libFuzzer, with ASan and UBSan over the whole
# program) in build-fuzz/, for FUZZ_SECONDS. Inputs it keeps go to
# build-fuzz/corpus, faults to build-fuzz/findings; the seed decks in
# tests/fuzz/corpus are only read. Each input is one whole program run and
# must end within 2 s. What a run costs grows with the heights and rows a
# deck asks for, not with its bytes: under the sanitizers 50 bytes can ask
# for 20 pairs of 100 rows with every debug print (1.6 s), 64 bytes for
# 400 pairs of 100 ray rows (10 s). FUZZ_MAX_LEN 40 keeps the costliest
# decks found at that length near 1 s.
FUZZ_SECONDS ?= 600
FUZZ_MAX_LEN ?= 40
fuzz: setup
	@cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus build-fuzz/findings
	@./build-fuzz/deck_fuzz build-fuzz/corpus tests/fuzz/corpus -max_total_time=$(FUZZ_SECONDS) \
	  -timeout=2 -max_len=$(FUZZ_MAX_LEN) -artifact_prefix=build-fuzz/findings/ -print_final_stats=1

# The five benchmark decks timed as whole processes, then the in-process
# benchmarks; a Release build of its own, so that build/ keeps its options.
bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTERFLD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS) --target terfld terfld_bench 1>&2
	@bench/run.sh build-bench

clean:
	rm -rf $(BUILD) build-bench build-asan build-tsan build-fuzz
