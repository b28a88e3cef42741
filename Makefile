# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench

.PHONY: setup setup-run setup-package configure configure-run configure-package build build-asan build-fuzz run test test-unit test-asan test-fuzz fuzz package bench clean

# Each command installs what it needs first (scripts/setup.sh): `make run` only
# the compiler and ncurses, `make package` also file(1), the tests everything.
setup:
	@bash scripts/setup.sh

setup-run:
	@bash scripts/setup.sh --run

setup-package:
	@bash scripts/setup.sh --package

CMAKE_CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
CONFIGURE = $(CMAKE_CONFIGURE) -DKELPIN_WERROR=ON
# Without GoogleTest: a fresh build tree leaves the tests out, one that has
# them keeps them (turning them off would drop what `make test` built).
WITHOUT_TESTS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKELPIN_TESTS=OFF)
CONFIGURE_WITHOUT_TESTS = $(CONFIGURE) $(WITHOUT_TESTS)

configure: setup
	$(CONFIGURE) -DKELPIN_TESTS=ON

# A user's first build: warnings stay warnings, so that one a newer compiler
# brings cannot stop it; the tests, and so CI, keep -Werror.
configure-run: setup-run
	$(CMAKE_CONFIGURE) -DKELPIN_WERROR=OFF $(WITHOUT_TESTS)

configure-package: setup-package
	$(CONFIGURE_WITHOUT_TESTS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELPIN_WERROR=ON -DKELPIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets need clang; a build of their own, instrumented throughout.
build-fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELPIN_WERROR=ON \
		-DCMAKE_CXX_COMPILER=clang++ -DKELPIN_FUZZ=ON -DKELPIN_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Only the program, not the tests, so trying kelpin costs about a minute;
# `make run ARGS=examples/FILES.LST` opens a list at once.
run: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target kelpin
	./$(BUILD)/kelpin $(ARGS)

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# A bounded number of runs of each fuzz target, from the corpus kept in fuzz/corpus.
test-fuzz: build-fuzz
	bash scripts/fuzz.sh $(FUZZ_BUILD) bounded

# Each fuzz target for FUZZ_SECONDS (default 300) seconds.
fuzz: build-fuzz
	bash scripts/fuzz.sh $(FUZZ_BUILD) long

test: test-unit test-asan test-fuzz

# The Debian package kelpin_<version>_<arch>.deb, in $(BUILD); only what it
# holds is built (the program and its compressed documents), not the tests.
package: configure-package
	cmake --build $(BUILD) -j $(JOBS) --target kelpin packaged_docs
	cd $(BUILD) && cpack -G DEB

# Search speed against grep, ripgrep and cat on every shape of list, peak
# memory, waking and writing (bench/README.md); exits non-zero when a goal is
# missed. Never part of `make test`. BENCH_QUICK=1 for small lists.
bench: build
	bash scripts/setup.sh --bench
	cmake -S bench -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./$(BENCH_BUILD)/kelpin_bench ./$(BUILD)/kelpin

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
