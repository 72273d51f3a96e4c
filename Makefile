# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps

deps:
	@scripts/ensure-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev >/dev/null
	@cmake --build $(BUILD) --parallel $(JOBS)

run: build
	@exec $(BUILD)/bin/kavenluft

test: build
	@ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS) --timeout 300

# The Debian package, for `apt install ./build/kavenluft_<version>_<architecture>.deb`.
.PHONY: deb
deb: build
	@cd $(BUILD) && cpack -G DEB

# Every benchmark; one of them: build/bin/kavenluft_bench --benchmark_filter=<name>
.PHONY: bench
bench: build
	@cmake --build $(BUILD) --target kavenluft_bench
	@$(BUILD)/bin/kavenluft_bench
	@cmake --build $(BUILD) --target kavenluft_bench_liquid_drawing
	@$(BUILD)/bin/kavenluft_bench_liquid_drawing
	@cmake --build $(BUILD) --target kavenluft_bench_idle
	@$(BUILD)/bin/kavenluft_bench_idle
