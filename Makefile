# The two commands of the README: `make demo` and `make test`. Both install
# what is missing (Debian packages) and build what they need. `make bench`
# measures a host call from real Scilab (bench/README.md).
JOBS ?= $(shell nproc)
WINDOWS_PRESETS := win64 win32

.PHONY: all deps deps-linux build build-windows demo test bench package clean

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

# The flash drum through real Scilab against the modelled unit operation.
demo: build
	build/linux/vantorel-host run examples/flash_drum/unit.json examples/flash_drum/flash_drum.sce

test: build build-windows
	ctest --test-dir build/linux --output-on-failure -j$(JOBS)

bench: build
	bench/run_bench.py $(BENCH_ARGS)

package: build-windows
	packaging/make-package.sh

clean:
	rm -rf build dist
