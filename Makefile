# The commands of the README, and the benchmarks.
JOBS ?= $(shell nproc)
FILE ?=
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3

.PHONY: run test install bench fuzz deps release clean

deps:
	@scripts/install-deps

# The release tree holds the window, its install and the benchmark drivers;
# each command builds only the targets it uses (the tests have build/test).
release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUMO_TESTS=OFF

run: release
	cmake --build build/release -j $(JOBS) --target vumoqt
	./build/release/gui/vumoqt $(FILE)

# The release build into DESTDIR/PREFIX; where the user may not write
# there (the nearest directory that exists decides), through sudo.
install: release
	cmake --build build/release -j $(JOBS) --target vumoqt
	@ziel="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$ziel" ]; do ziel=$$(dirname "$$ziel"); done; \
	als_root=; [ -w "$$ziel" ] || [ "$$(id -u)" -eq 0 ] || als_root=sudo; \
	$$als_root env DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUMO_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: release
	@scripts/install-deps --bench
	cmake --build build/release -j $(JOBS) --target bench_programme
	bench/run build/release

# Every fuzz target for FUZZ_SECONDS, FUZZ_JOBS at a time; findings land in
# build/fuzz/funde/<target>/ (keep them under tests/fuzz/<target>/).
fuzz:
	@scripts/install-deps --fuzz
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUMO_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run build/fuzz

clean:
	rm -rf build
