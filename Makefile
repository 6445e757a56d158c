# The front door: `make play` starts the game, `make test` runs the whole suite.
.PHONY: setup build build-asan play test bench fuzz soak clean web test-web

JOBS ?= $(shell nproc)

setup:
	@bash scripts/setup

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLAYSET_SANITIZE=ON -DPLAYSET_BENCH=OFF

build: setup build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

# Only the game itself: the tests and benchmarks are for `make test` and `make bench`.
play: setup build/build.ninja
	cmake --build build -j $(JOBS) --target playset
	./build/playset $(ARGS)

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The save benchmark's peer runs on Mono: installed here, never needed by `make test`.
bench: build
	@command -v mcs >/dev/null && command -v mono >/dev/null || { S=; [ "$$(id -u)" = 0 ] || S=sudo; $$S apt-get install -y -q mono-mcs mono-runtime; }
	mcs -nologo -out:build/bench/SavePeer.exe bench/SavePeer.cs
	@for b in build/bench/bench_*; do echo "== $$b"; $$b; done

# The long monkey: every scene in turn under the sanitizers (see docs/automation.md).
SOAK_EVENTS ?= 1000000
SOAK_SEED ?= 1
soak: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./build-asan/playset monkey --all-scenes --seed $(SOAK_SEED) --events $(SOAK_EVENTS)

fuzz: setup
	@bash scripts/setup fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DPLAYSET_FUZZ=ON -DPLAYSET_BENCH=OFF -DPLAYSET_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)

# The browser build into build-web/site (libraries from Debian sources, built once and kept).
web:
	JOBS=$(JOBS) bash scripts/web-build

# The browser build played in headless Chromium: touches, sound, saves, offline.
test-web: build web
	bash scripts/web-setup --test
	/usr/bin/python3 tests/web/test_web.py build-web/site build/playset

clean:
	rm -rf build build-asan build-fuzz
