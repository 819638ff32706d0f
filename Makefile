# The two commands a player or developer needs: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, any report fails) and the
# libFuzzer build each live in their own folder.
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := nrbf_save level_file prefs scene_loader scenario
# Lean: light optimisation and line tables only, so the sanitized suite builds and runs quickly.
LEAN_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
# The software GL driver is unloaded when a window closes, and what it still held then would read
# as leaks that no stack can name; preloaded, it stays mapped until the leak check has run.
GL_DRIVER := $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0 \
	$(if $(GL_DRIVER),LD_PRELOAD=$(GL_DRIVER))

# The soak run: SOAK_SECONDS of random play, checked after every frame (see `polyx --help`).
SOAK_SECONDS ?= 180
SOAK_SEED ?= 1

.PHONY: play test build deps bench clean test-sanitize fuzz soak

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	./$(BUILD_DIR)/polyx

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every benchmark binary, each report kept as JSON, then the table of speed goals from all of them
# (a benchmark joins it by its label: bench/support/goal.h). The drawing benchmarks need a display:
# without one they run under xvfb-run.
BENCH_OUT := $(BUILD_DIR)/bench-results
BENCH_DISPLAY := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x2048x24")
bench: build
	@rm -rf $(BENCH_OUT) && mkdir -p $(BENCH_OUT)
	@for b in $(BUILD_DIR)/bench_*; do echo "== $$b"; $(BENCH_DISPLAY) $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
		--benchmark_out=$(BENCH_OUT)/$$(basename $$b).json --benchmark_out_format=json; done
	@$(BUILD_DIR)/bench-summary $(BENCH_OUT)/*.json

soak: build
	./$(BUILD_DIR)/polyx --headless --soak $(SOAK_SECONDS) --seed $(SOAK_SEED)

# The whole test suite again, built and run under the sanitizers.
test-sanitize: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja $(LEAN_FLAGS) -DPOLYX_SANITIZE=ON -DPOLYX_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, from its seeds (fuzz/corpus/<target>) and what earlier runs
# found (FUZZ_DIR/corpus/<target>). A finding is left as FUZZ_DIR/<target>-crash-* (or -leak-,
# -timeout-, -oom-); keep it under fuzz/regressions/<target>/ once fixed.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja $(LEAN_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DPOLYX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@bash fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
