# The two commands of the README, and the benchmarks.
JOBS ?= $(shell nproc)
FILE ?=

.PHONY: run test bench deps release clean

deps:
	@scripts/install-deps

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: release
	./build/release/gui/vumoqt $(FILE)

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUMO_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: release
	@scripts/install-deps --bench
	bench/run build/release

clean:
	rm -rf build
