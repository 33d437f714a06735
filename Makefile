# The two entry points of a fresh machine: `make run` and `make test` (both install what is missing).
BUILD ?= build
JOBS ?= $(shell nproc)
DATA ?= $(BUILD)/run-data
PACKAGE ?= sample
ARGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/zr5 --package $(PACKAGE) --data $(DATA) $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf $(BUILD)
