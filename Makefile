# The two everyday entry points; each does its own set-up on a fresh Debian
# machine (packages, configure, build).
#
#   make run    build, then run the example panel script (the whole panel,
#               with the example waypoint file)
#   make test   build, run every test, then again under ASan + UBSan

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
EXAMPLE    ?= examples/panel.script

.PHONY: deps build run test test-plain test-sanitized bench clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The example runs in a work folder of the build, where the navigator keeps
# its files.
run: build
	mkdir -p $(BUILD)/work
	cp examples/ROUTICA.dat $(BUILD)/work/ROUTICA.dat
	cd $(BUILD)/work && ../panelhost/panelhost script $(CURDIR)/$(EXAMPLE)

test: test-plain test-sanitized

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitized: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPANEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done
	@bench/window_idle_cpu.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
