# The two entry points of a fresh machine: `make run` and `make test` (both install what is missing).
BUILD ?= build
JOBS ?= $(shell nproc)
DATA ?= $(BUILD)/run-data
PACKAGE ?= $(BUILD)/sample-package
SERVER ?= $(BUILD)/sample-server
ARGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The sample's configuration asks 127.0.0.1:18530 for its server list; zr5-serve answers from SERVER
# while the client runs.
run: build
	@$(BUILD)/tools/serve/zr5-serve $(SERVER) >/dev/null & server=$$!; \
	  trap 'kill $$server 2>/dev/null' EXIT INT TERM; \
	  $(BUILD)/app/zr5 --package $(PACKAGE) --data $(DATA) $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf $(BUILD)
