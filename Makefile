# The two commands a player or developer needs: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# One clang build with AddressSanitizer + UndefinedBehaviorSanitizer (any report fails) serves
# both the sanitized test suite and the libFuzzer targets: every object carries the fuzzer's
# coverage hooks, the fuzz targets link the fuzzer's main on top, the tests link without it.
ASAN_DIR ?= build-asan
FUZZ_DIR ?= $(ASAN_DIR)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := nrbf_save level_file prefs scene_loader scenario
# The long run (not in CI): every target until it has tried FUZZ_LONG_RUNS inputs or
# FUZZ_LONG_SECONDS have passed, the cores (JOBS) shared out among the targets.
FUZZ_LONG_RUNS ?= 10000000
FUZZ_LONG_SECONDS ?= 86400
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

.PHONY: play test build deps bench clean test-sanitize fuzz fuzz-long soak web web-test web-bench web-serve

# The browser build (see "Play in a browser" in the README): emscripten, with SDL2, SDL2_mixer and
# Bullet built from Debian's sources once per machine into a cache outside the checkout.
WEB_DIR ?= build-web
WEB_PORT ?= 8080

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

# Configures the sanitizer and fuzz build in $(1).
SANITIZER_CONFIGURE = cmake -S . -B $(1) -G Ninja $(LEAN_FLAGS) -DCMAKE_CXX_COMPILER=clang++ \
	-DPOLYX_SANITIZE=ON -DPOLYX_FUZZ=ON -DPOLYX_BUILD_BENCH=OFF $(CMAKE_FLAGS)

# The whole test suite again, built and run under the sanitizers (the fuzz targets are built too).
test-sanitize: deps
	$(call SANITIZER_CONFIGURE,$(ASAN_DIR))
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, from its seeds (fuzz/corpus/<target>) and what earlier runs
# found (FUZZ_DIR/corpus/<target>). A finding is left as FUZZ_DIR/<target>-crash-* (or -leak-,
# -timeout-, -oom-); keep it under fuzz/regressions/<target>/ once fixed.
fuzz: deps
	$(call SANITIZER_CONFIGURE,$(FUZZ_DIR))
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@FUZZ_JOBS=$(JOBS) bash fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_LONG_SECONDS) FUZZ_RUNS=$(FUZZ_LONG_RUNS) FUZZ_WORKERS=auto

# Set only by fuzz-long: the input goal and the processes per target (see fuzz/run-fuzz.sh).
export FUZZ_RUNS FUZZ_WORKERS

# The page's glyph and icon atlases are baked by the desktop build's polyx-bake (cmake/web.cmake).
web: deps $(BUILD_DIR)/build.ninja
	@set -e; deps=$$(bash scripts/install-web-deps); prefix=$$(echo "$$deps" | sed -n 1p); \
	cmake --build $(BUILD_DIR) -j $(JOBS) --target polyx-bake; \
	export NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}; \
	emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYX_WEB_PREFIX=$$prefix \
	  -DPOLYX_HOST_BAKE=$(abspath $(BUILD_DIR))/polyx-bake $(CMAKE_FLAGS) >/dev/null; \
	cmake --build $(WEB_DIR) -j $(JOBS)

# The page in Debian's chromium at a phone's size, played by touch (tests/web/browser_test.mjs);
# screenshots of each step are left in $(WEB_DIR)/screenshots.
# Then every stored solution replayed to a win by the wasm build under node (compared with the
# desktop build's final states when $(BUILD_DIR)/polyx is there).
web-test: web
	@set -e; modules=$$(bash scripts/install-web-deps | sed -n 2p); \
	NODE_PATH=$$modules node tests/web/browser_test.mjs --dir $(WEB_DIR) --shots $(WEB_DIR)/screenshots
	node tests/web/replay_solutions.mjs --node-build $(WEB_DIR)/node --jobs $(JOBS) \
	  $(if $(wildcard $(BUILD_DIR)/polyx),--native $(BUILD_DIR)/polyx)

# The browser build's figures against the desktop's (bench/web_bench.mjs).
web-bench: web build
	@set -e; modules=$$(bash scripts/install-web-deps | sed -n 2p); \
	NODE_PATH=$$modules node bench/web_bench.mjs --web $(WEB_DIR) --native $(BUILD_DIR)/polyx

# Serves the page to the network (a phone on the same network opens http://THIS-MACHINE:$(WEB_PORT)/).
web-serve: web
	node tests/web/serve.mjs $(WEB_DIR) $(WEB_PORT) 0.0.0.0

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WEB_DIR)
