# Two entry points for a fresh machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize fuzz bench soak cross test-cross format format-check clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-game $(BUILD) $(ARGS)

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

# The whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder, then
# every test. Any finding fails the run (UBSan included: nothing is recovered from). textc runs
# instrumented during the build, so the options apply to the build step too.
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1} \
	LSAN_OPTIONS=$${LSAN_OPTIONS:-suppressions=$(CURDIR)/.ci/lsan-suppressions.txt} \
	UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGLIMMORA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure --timeout 1200

# libFuzzer on every target of tests/fuzz for SECONDS each (FUZZ_JOBS targets at a time), in a clang
# build of its own with AddressSanitizer and UndefinedBehaviorSanitizer. New inputs go to
# $(FUZZ_BUILD)/fuzz/corpus/NAME, faults to $(FUZZ_BUILD)/fuzz/artifacts/NAME; the seeds in the tree
# are left as they are. (`make test` replays the seeds without fuzzing.)
FUZZ_BUILD ?= build-fuzz
SECONDS ?= 60
FUZZ_JOBS ?= 4

fuzz:
	@bash scripts/install-deps --fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DGLIMMORA_SANITIZE=ON -DGLIMMORA_FUZZ=ON \
		-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
		$(CMAKE_FLAGS) >/dev/null
	@$(SANITIZER_ENV) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target glimmora_fuzz_targets
	@$(SANITIZER_ENV) bash tests/fuzz/run-fuzzers $(FUZZ_BUILD) $(SECONDS) $(FUZZ_JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# An hour of game time of random taps, trips to the background, clock jumps and kills, headless
# (tests/soak/run, docs/scenario.md); about a quarter of an hour. MINUTES=N for another length.
MINUTES ?= 60
soak: build
	@bash tests/soak/run --build $(BUILD) --minutes $(MINUTES)

# The game for 64-bit or 32-bit ARM (ARCH=arm64 or armhf) with Debian's cross compilers, in
# build-ARCH/: the library, the runner and the tests (cmake/toolchain-ARCH.cmake). Its build-time
# tools (textc, assetgen) are the host's, built in $(BUILD) first, with the host's glimmora that
# trades saves with the target's in tests/cross. `make test-cross` runs the tests under qemu-user.
ARCH ?= arm64
CROSS_BUILD ?= build-$(ARCH)

cross: configure
	@bash scripts/install-deps --cross $(ARCH)
	@cmake --build $(BUILD) -j $(JOBS) --target textc assetgen glimmora
	@cmake -S . -B $(CROSS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$(ARCH).cmake \
		-DGLIMMORA_HOST_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(CROSS_BUILD) -j $(JOBS)

test-cross: cross
	@cd $(CROSS_BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 1800

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf $(BUILD)
