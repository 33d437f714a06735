# The two entry points of a fresh machine: `make run` and `make test` (both install what is missing).
BUILD ?= build
# Parallel jobs: one per core, but no more than the available memory holds at about 1.5 GiB per compiler
# (the heaviest translation units need that much); at least one.
JOBS ?= $(shell tools/build-jobs.sh)
DATA ?= $(BUILD)/run-data
PACKAGE ?= $(BUILD)/sample-package
SERVER ?= $(BUILD)/sample-server
# zr5-serve's two ports on 127.0.0.1: SERVER_PORT serves the sample's server list and account API, GAME_PORT
# is the game server the account API's server list names. The client runs on RUN_PACKAGE, a copy of PACKAGE
# whose config.txt names SERVER_PORT, and the data folder's copy of that file (made on the first start) is
# pointed at it too.
SERVER_PORT ?= 18530
GAME_PORT ?= 18531
RUN_PACKAGE ?= $(BUILD)/run-package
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
	@rm -rf $(RUN_PACKAGE) && cp -r $(PACKAGE) $(RUN_PACKAGE) && \
	  for config in $(RUN_PACKAGE)/assets/Android/config.txt $(DATA)/zr5/config.txt; do \
	    [ ! -f $$config ] || sed -i -E \
	      's#^((sdk_)?server_link=(http://)?)127\.0\.0\.1:[0-9]+/#\1127.0.0.1:$(SERVER_PORT)/#' $$config; \
	  done
	@$(BUILD)/tools/serve/zr5-serve $(SERVER) --port $(SERVER_PORT) --game-port $(GAME_PORT) >/dev/null & \
	  server=$$!; \
	  trap 'kill $$server 2>/dev/null' EXIT INT TERM; \
	  tools/wait-for-port.sh 127.0.0.1 $(SERVER_PORT) $$server || exit 1; \
	  $(BUILD)/app/zr5 --package $(RUN_PACKAGE) --data $(DATA) $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf $(BUILD)
