# The two commands of the README: `make demo` and `make test`. Both install
# what is missing (Debian packages) and build what they need. `make bench`
# measures a host call from real Scilab (bench/README.md).
JOBS ?= $(shell nproc)
WINDOWS_PRESETS := win64 win32
# What the sanitizer tests run from the linux-asan tree.
ASAN_TARGETS := vantorel vantorel_shortwait vantorel-host vantorel_unit_tests host_tests
# How long `make fuzz` runs each fuzz target, in seconds.
FUZZ_SECONDS ?= 600

.PHONY: all deps deps-linux build build-windows build-asan build-fuzz demo test bench fuzz soak package clean

all: build

# The Linux build and the demo need less than the Windows cross build and Wine.
deps-linux:
	@scripts/install-deps.sh linux

deps:
	@scripts/install-deps.sh all

build: deps-linux
	cmake --preset linux
	cmake --build build/linux -j$(JOBS)

build-windows: deps
	@for p in $(WINDOWS_PRESETS); do \
	  cmake --preset $$p && cmake --build build/$$p -j$(JOBS) || exit 1; \
	done

# The library, the host and the unit tests under AddressSanitizer and UBSan.
build-asan: deps-linux
	cmake --preset linux-asan
	cmake --build build/linux-asan -j$(JOBS) --target $(ASAN_TARGETS)

# The fuzz targets (tests/fuzz/README.md), with clang.
build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)

# The flash drum through real Scilab against the modelled unit operation,
# then swept across its two-phase region and drawn.
demo: build
	build/linux/vantorel-host run examples/flash_drum/unit.json examples/flash_drum/flash_drum.sce
	mkdir -p build/demo
	build/linux/vantorel-host sweep examples/flash_drum/unit.json examples/flash_drum/flash_drum.sce \
	  --vary 'feeds[0].temperature=360:379:20' --csv build/demo/flash_drum_sweep.csv \
	  --plot build/demo/flash_drum_sweep.svg --plot-column VaporFraction --plot-column Vapour.x.benzene \
	  --plot-column Liquid.x.benzene

# Everything is installed before the Linux tree is configured: its Wine tests
# look for Wine when it is configured.
test: deps
	$(MAKE) build build-windows build-asan build-fuzz
	ctest --test-dir build/linux --output-on-failure -j$(JOBS)

bench: build
	cmake --build build/linux -j$(JOBS) --target vantorel_bench
	bench/run_bench.py $(BENCH_ARGS)

# Runs every fuzz target for FUZZ_SECONDS; the corpora and findings stay in build/fuzz.
fuzz: build-fuzz
	tests/fuzz/run_fuzzers.py --build build/fuzz --seconds $(FUZZ_SECONDS)

# The soak of make test (200000 calls) with a million calls, and its figures.
soak: build
	VANTOREL_SOAK_CALLS=1000000 ctest --test-dir build/linux -R '^faults\.soak$$' --output-on-failure -V

# The Scilab toolbox, dist/vantorel-linux.tar.gz and dist/vantorel-windows.zip.
package: build build-windows
	packaging/make-package.sh

clean:
	rm -rf build dist
