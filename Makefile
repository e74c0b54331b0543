# The two commands of the README: `make run` and `make test`. Everything else is a helper.
JOBS    ?= $(shell nproc)
# ON compiles each library in batches of files: faster from scratch (`make test` uses it), slower
# to rebuild after editing one file.
UNITY   ?= OFF
ARGS    ?=
GEN     := -G Ninja -DVELMO_UNITY=$(UNITY)
NATIVE  := build
ASAN    := build-asan
WIN     := build-win
TSAN    := build-tsan
# Line tables are all the sanitizers' reports need, and build a good deal faster than full debug
# information.
ASAN_DEBUG := "-DCMAKE_C_FLAGS_DEBUG=-g1" "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
# clang compiles the instrumented, unoptimised sanitizer build in half the time GCC takes.
ASAN_CC    := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
WINEENV := WINEPREFIX=$(CURDIR)/$(WIN)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=

.PHONY: run test deps native asan windows test-native test-asan test-tsan test-windows fuzz bench clean

deps:
	@bash scripts/setup-deps

native: deps
	@cmake -S . -B $(NATIVE) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON $(ASAN_CC) $(ASAN_DEBUG) >/dev/null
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

# The thread sanitizer: only the tests of the threads around the film's files (save, open and
# autosave jobs, the job worker, the cel pipeline, the video import, the bug report's writer),
# built at -O1 without the front end.
TSAN_FLAGS  := -O1 -g1 -fsanitize=thread
TSAN_FILTER := FileJobThreads.*:JobWorker.*:WriterStandDown.*:Inbetweening.*:OrderedPipeline.*:Autosaver.*:$\
               ProjectIo.RoundTrip*:ProjectIo.Cancelled*:PngIo.SmallerFiles*:PngIo.LargeImages*:$\
               VideoImportTest.*:BugReportAction.*
test-tsan: deps
	@cmake -S . -B $(TSAN) $(GEN) -DCMAKE_BUILD_TYPE=None -DVELMO_GUI=OFF "-DCMAKE_C_FLAGS=$(TSAN_FLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$(TSAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
	@cmake --build $(TSAN) -j $(JOBS) --target velmo_tests_threads
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./$(TSAN)/tests/velmo_tests_threads \
	  --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1

# native: the Windows screenshot is compared with the Linux one of the same film.
test-windows: windows native
	@mkdir -p $(WIN)/wineprefix
	@$(WINEENV) wineboot -i >/dev/null 2>&1 || true
	cd $(WIN) && $(WINEENV) ctest -j $(JOBS) --output-on-failure --timeout 900
	@$(WINEENV) wineserver -k >/dev/null 2>&1 || true

# Every build and test run, stage by stage, with the time of each stage at the end (see the
# script for what runs where). The separate targets above stay for working on one build.
test:
	@JOBS=$(JOBS) bash scripts/test-all

fuzz: deps
	@bash scripts/run-fuzzers --long

bench: deps
	@cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DVELMO_BENCH=ON -DVELMO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/velmo_bench_*; do [ -x "$$b" ] && SDL_AUDIODRIVER=dummy tests/with-xvfb "$$b"; done

clean:
	rm -rf $(NATIVE) $(ASAN) $(WIN) $(TSAN) build-bench build-fuzz
