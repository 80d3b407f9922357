# Set-up and build entry points. Each target installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: deps build run samples test test-plain test-sanitize bench bench-quality fuzz install package clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd samples && ../$(BUILD)/mirvolt

# Remakes the Commodore sample pictures in samples/ from the BMPs there.
samples: build
	$(BUILD)/make_commodore_samples samples

test: deps test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMIRVOLT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMIRVOLT_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target mirvolt_bench
	$(BENCH_BUILD)/mirvolt_bench
	$(MAKE) bench-quality

# How much the converted pictures look like their sources, beside
# retropixels (installed from npm under $(BENCH_BUILD)/quality when it is
# missing). QUALITY_ARGS adds to its command line, for example
#   make bench-quality QUALITY_ARGS='--config "fitted:--fit"'
bench-quality: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMIRVOLT_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target mirvolt_quality
	$(BENCH_BUILD)/mirvolt_quality --work $(BENCH_BUILD)/quality $(QUALITY_ARGS)

# The fuzz targets need clang and its libFuzzer runtime; they are installed
# here when missing, since nothing else needs them.
fuzz: deps
	bash scripts/install-deps.sh clang libclang-rt-dev
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVOLT_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

# Installs under PREFIX; DESTDIR, when set, is put in front of every path,
# for staging the files somewhere else than the machine itself.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same files, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) build-fuzz
