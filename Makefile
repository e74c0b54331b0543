# The two commands of the README: `make run` and `make test`. Everything else is a helper.
JOBS    ?= $(shell nproc)
ARGS    ?=
GEN     := -G Ninja
NATIVE  := build
ASAN    := build-asan
WIN     := build-win
WINEENV := WINEPREFIX=$(CURDIR)/$(WIN)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=

.PHONY: run test deps native asan windows test-native test-asan test-windows fuzz bench clean

deps:
	@bash scripts/setup-deps

native: deps
	@cmake -S . -B $(NATIVE) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

windows: deps
	@cmake -S . -B $(WIN) $(GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
	@cmake --build $(WIN) -j $(JOBS)

run: native
	./$(NATIVE)/velmo $(ARGS)

test-native: native
	cd $(NATIVE) && ctest -j $(JOBS) --output-on-failure --timeout 600

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest -j $(JOBS) --output-on-failure --timeout 900

# native: the Windows screenshot is compared with the Linux one of the same film.
test-windows: windows native
	@mkdir -p $(WIN)/wineprefix
	@$(WINEENV) wineboot -i >/dev/null 2>&1 || true
	cd $(WIN) && $(WINEENV) ctest -j $(JOBS) --output-on-failure --timeout 900
	@$(WINEENV) wineserver -k >/dev/null 2>&1 || true

# Windows and sanitizer runs first, so the last line printed is the native CTest summary.
test: deps
	@bash scripts/check-layers
	@$(MAKE) --no-print-directory test-windows
	@$(MAKE) --no-print-directory test-asan
	@bash scripts/run-fuzzers
	@$(MAKE) --no-print-directory test-native

fuzz: deps
	@bash scripts/run-fuzzers --long

bench: deps
	@cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DVELMO_BENCH=ON -DVELMO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/velmo_bench_*; do [ -x "$$b" ] && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$$b"; done

clean:
	rm -rf $(NATIVE) $(ASAN) $(WIN) build-bench build-fuzz
