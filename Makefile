# make demo : sets up, builds and starts VX57alg in the terminal with the simulated meter on COM1
# make test : sets up, builds and runs every test
# make fuzz : builds the fuzz targets with clang and runs each for FUZZ_TIME seconds
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 10
FUZZ_EDITIONS = VX42alg VX42Salg VX57Balg VX57Dalg VX57alg VX57JDa VX46alg VX95alg FLO42alg

.PHONY: all setup configure build demo demo-pro test test-sanitize fuzz bench clean

all: build

setup:
	@scripts/bootstrap

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target VX57alg
	mkdir -p $(BUILD)/demo && cd $(BUILD)/demo && ../VX57alg --com1=sim:meter

demo-pro: configure
	@cmake --build $(BUILD) -j $(JOBS) --target VX57pro
	mkdir -p $(BUILD)/demo && cd $(BUILD)/demo && ../VX57pro --com1=sim:meter

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

test-sanitize: setup
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest -j $(JOBS) --output-on-failure

fuzz:
	@FUZZ=1 scripts/bootstrap
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	@for ed in $(FUZZ_EDITIONS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$$ed; \
	  echo "fuzz: conv42old, $$ed, $(FUZZ_TIME) s"; \
	  $(BUILD)-fuzz/tests/fuzz/fuzz_conv42old_$$ed -max_total_time=$(FUZZ_TIME) -print_final_stats=1 \
	    $(BUILD)-fuzz/corpus/$$ed 2>$(BUILD)-fuzz/fuzz_$$ed.log \
	    || { tail -40 $(BUILD)-fuzz/fuzz_$$ed.log; exit 1; }; \
	  grep -E "stat::number_of_executed_units|stat::new_units_added" $(BUILD)-fuzz/fuzz_$$ed.log; \
	done

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz
