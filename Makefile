# The two commands of the README: `make demo` and `make test`. Both install
# what is missing (Debian packages) and build what they need.
JOBS ?= $(shell nproc)
WINDOWS_PRESETS := win64 win32
# What the sanitizer tests run from the linux-asan tree.
ASAN_TARGETS := vantorel vantorel_shortwait vantorel-host vantorel_unit_tests host_tests

.PHONY: all deps deps-linux build build-windows build-asan demo test package clean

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

demo: build
	scripts/demo.py

test: build build-windows build-asan
	ctest --test-dir build/linux --output-on-failure -j$(JOBS)

package: build-windows
	packaging/make-package.sh

clean:
	rm -rf build dist
