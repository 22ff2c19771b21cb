# The two everyday entry points; each does its own set-up on a fresh Debian
# machine (packages, configure, build).
#
#   make run    build, then fly the demo task through the whole panel: in a
#               window where there is a display, else headless; pictures,
#               contact sheet, CSV and status files in build/demo-run/
#   make test   build, run every test, then again under ASan + UBSan, then
#               every fuzz target for a few seconds
#   make fuzz TARGET=NAME SECONDS=N   one fuzz target (all without TARGET)
#               for as long as asked
#   make package   the Debian package build/package/panelhost_VERSION_ARCH.deb

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SMOKE_SECONDS ?= 6
SECONDS    ?= 600
TARGET     ?=
JOBS       ?= $(shell nproc)
DEMO_OUT   ?= $(BUILD)/demo-run

.PHONY: deps build run test test-plain test-sanitized fuzz-build fuzz-smoke fuzz bench package clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The demo: `panelhost run` flies the bundled demo flight, in the window
# when there is a display; it names its output folder when it ends.
run: build
	rm -rf $(DEMO_OUT)
	$(BUILD)/panelhost/panelhost run --out $(DEMO_OUT) $(if $(DISPLAY),--window,)

test: test-plain test-sanitized fuzz-smoke

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitized: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPANEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The fuzz targets: a clang build of their own, every part instrumented.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANEL_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "-DPANEL_SKIP_PARTS=tests;bench;docs"
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

# Every target a few seconds on its corpus, after replaying its regression
# inputs; any finding fails.
fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(SECONDS) $(TARGET)

# A Debian package of the installed layout under /usr, its Depends found by
# dpkg-shlibdeps.
package: build
	cmake --build $(BUILD) --target package

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done
	@bench/window_idle_cpu.sh $(BUILD)
	@bench/serve_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
