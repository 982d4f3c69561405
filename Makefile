# make demo : sets up, builds and starts VX57alg in the terminal (40 x 25 at least) with the
#             simulated meter on COM1 and the simulated GPS receiver on COM2, its files in demo/
# make test : sets up, builds and runs every test
# make fuzz : builds the fuzz targets with clang and runs each for FUZZ_TIME seconds
# make format-check : the sources as clang-format would write them
# make install : builds and installs the programs, manual pages and bash completion
#                (PREFIX, default /usr/local; DESTDIR for a staging folder)
# make package : builds the Debian packages (build-package/fieldlogger_VERSION_ARCH.deb, and
#                fieldlogger-gis_VERSION_ARCH.deb with what links GDAL) with Debian's build
#                flags and checks them with lintian
BUILD ?= build
# Surveys made in the demo are a user's data: kept apart from the build, which
# make clean removes, and ignored by git.
DEMO ?= demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 10
# Each fuzz target, and the folder of tests/data/fuzz its corpus starts
# from, as the fuzz build lists them (one for the settings of each model); a
# file of that folder's name with .options holds the target's own libFuzzer
# options (a dictionary, the longest input worth trying).
FUZZ_TARGETS = $(BUILD)-fuzz/tests/fuzz/targets.txt
PREFIX ?= /usr/local
SOURCES = $(shell git ls-files '*.cpp' '*.h')
# The demo's logger settings, when it has none yet: the defaults with GPS
# enabled on COM2 (one value a line, as the Logger Setup writes them).
DEMO_SETTINGS = { [ -e $(DEMO)/VX57.INI ] || printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >$(DEMO)/VX57.INI; }
DEMO_PORTS = --com1=sim:meter --com2=sim:gps

.PHONY: all setup configure build demo demo-pro test test-sanitize fuzz fuzz-build format-check bench install package clean

all: build

setup:
	@scripts/bootstrap

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target VX57alg
	mkdir -p $(DEMO) && $(DEMO_SETTINGS) && $(BUILD)/VX57alg --dir $(DEMO) $(DEMO_PORTS)

demo-pro: configure
	@cmake --build $(BUILD) -j $(JOBS) --target VX57pro
	mkdir -p $(DEMO) && $(DEMO_SETTINGS) && $(BUILD)/VX57pro --dir $(DEMO) $(DEMO_PORTS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

test-sanitize: setup
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest -j $(JOBS) --output-on-failure

fuzz-build:
	@FUZZ=1 scripts/bootstrap
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@for ts in $$(cat $(FUZZ_TARGETS)); do \
	  t=$${ts%%:*}; seeds=tests/data/fuzz/$${ts#*:}; \
	  options=$$(grep -sv '^#' $$seeds.options); \
	  mkdir -p $(BUILD)-fuzz/corpus/$$t; \
	  echo "fuzz: $$t, $(FUZZ_TIME) s $$options"; \
	  $(BUILD)-fuzz/tests/fuzz/$$t -max_total_time=$(FUZZ_TIME) -print_final_stats=1 $$options \
	    -artifact_prefix=$(BUILD)-fuzz/ $(BUILD)-fuzz/corpus/$$t $$seeds 2>$(BUILD)-fuzz/$$t.log \
	    || { tail -40 $(BUILD)-fuzz/$$t.log; exit 1; }; \
	  grep -E "stat::number_of_executed_units|stat::new_units_added" $(BUILD)-fuzz/$$t.log; \
	done

format-check:
	@FORMAT=1 scripts/bootstrap
	@clang-format --dry-run -Werror $(SOURCES)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The package is built apart, with Debian's build flags (hardened), without the tests.
package: setup
	@command -v dpkg-buildflags >/dev/null || { echo "package: dpkg-buildflags is missing (dpkg-dev)"; exit 1; }
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=None -DBUILD_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(BUILD)-package -j $(JOBS)
	rm -f $(BUILD)-package/*.deb
	cd $(BUILD)-package && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then lintian --fail-on error $(BUILD)-package/*.deb; \
	else echo "package: lintian is not installed: the package was not checked"; fi

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(BUILD)-package
