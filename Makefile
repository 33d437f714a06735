# The two entry points of a fresh machine: `make run` and `make test` (both install what is missing).
BUILD ?= build
# Parallel jobs: one per core, but no more than the available memory holds at about 1.5 GiB per compiler
# (the heaviest translation units need that much); at least one.
JOBS ?= $(shell tools/build-jobs.sh)
DATA ?= $(BUILD)/run-data
PACKAGE ?= $(BUILD)/sample-package
SERVER ?= $(BUILD)/sample-server
# The address of the sample's server list (its config.txt names it).
SERVER_PORT ?= 18530
ARGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# zr5-serve answers from SERVER while the client runs; the client starts once the server listens.
run: build
	@$(BUILD)/tools/serve/zr5-serve $(SERVER) --port $(SERVER_PORT) >/dev/null & server=$$!; \
	  trap 'kill $$server 2>/dev/null' EXIT INT TERM; \
	  tools/wait-for-port.sh 127.0.0.1 $(SERVER_PORT) $$server || exit 1; \
	  $(BUILD)/app/zr5 --package $(PACKAGE) --data $(DATA) $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf $(BUILD)
