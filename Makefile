# make demo : sets up, builds and starts VX57alg in the terminal with the simulated meter on COM1
# make test : sets up, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build demo demo-pro test test-sanitize fuzz bench clean

all: build

setup:
	@scripts/bootstrap

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	mkdir -p $(BUILD)/demo && cd $(BUILD)/demo && ../VX57alg --com1=sim:meter

demo-pro: build
	mkdir -p $(BUILD)/demo; cd $(BUILD)/demo && ../VX57pro --com1=sim:meter

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

test-sanitize: setup
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz
