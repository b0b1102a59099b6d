# One entry point for setting up, building and checking QOR.
BUILD      ?= build
BENCH_BUILD ?= build-bench
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
JOBS       ?= $(shell nproc)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
CTEST_ARGS ?= --output-on-failure

.PHONY: deps configure build test demo reference asan asan-quick asan-rest tsan bench bench-build fuzz fuzz-build format-check clean

deps:
	@bash deps/install.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) $(CTEST_ARGS)

# The demo writes its sound, tracks and pictures into $(BUILD)/demo and its picture to
# docs/demo.png. With a display server its window stays open until it is closed; without one
# it runs offscreen and ends once the files are written. It builds only the program and its
# script library; `make test` builds the rest (the test programs, the viewers and the tools).
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target qor
	mkdir -p $(BUILD)/demo
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then export QT_QPA_PLATFORM=offscreen; fi; \
	  $(BUILD)/bin/qor examples/demo.qor $(BUILD)/demo
	cp $(BUILD)/demo/demo.png docs/demo.png

# Writes docs/reference and the fuzzers' name dictionaries (fuzz/*/names.dict) from the program's
# tables; commit them with the change of a table.
reference: configure
	cmake --build $(BUILD) -j $(JOBS) --target reference

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON

# intercept_tls_get_addr=0: GCC 12's sanitizer runtime records the dynamic TLS of modules loaded
# with dlopen (OpenBLAS, Qt's image-format plugins) with wrong bounds on glibc 2.36, and the leak
# checker's tracer then crashes at exit ("Tracer caught signal 11" after a "DTLS" line). Without
# the interception those ranges are not scanned: a block reachable only from such a module's
# thread-local storage would be reported as a leak (tests/lsan.supp would then say which).
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every test under the address and undefined-behaviour sanitizers.
asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest -j $(JOBS) $(CTEST_ARGS)

# CI splits it in two. asan-quick, run every time: the script tests and the threaded parts'
# unit tests (TSAN_TESTS), built without the other test programs; asan-rest: the other tests.
ASAN_QUICK_TESTS ?= ^script/|$(TSAN_TESTS)
asan-quick: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(THREADED_TEST_TARGETS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest -j $(JOBS) -R '$(ASAN_QUICK_TESTS)' $(CTEST_ARGS)

# Tests left out of asan-rest (a ctest pattern that begins with |); none at present.
ASAN_REST_SKIP ?=
asan-rest: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest -j $(JOBS) -E '$(ASAN_QUICK_TESTS)$(ASAN_REST_SKIP)' $(CTEST_ARGS)

bench: deps
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target qor_bench qor tembrix
	$(BUILD)/bin/qor_bench
	bash bench/interp/run.sh $(BUILD)/bin/qor
	bash bench/graph/run.sh $(BUILD)/bin/qor_bench
	bash bench/graph/spectrogram_png.sh $(BUILD)/bin/qor
	bash bench/graph/waveform_view.sh $(BUILD)/bin/qor
	bash bench/transforms/run.sh $(BUILD)/bin/qor_bench
	bash bench/dsp/run.sh $(BUILD)/bin/qor_bench
	bash bench/dsp/lpc.sh $(BUILD)/bin/qor_bench
	bash bench/filters/run.sh $(BUILD)/bin/qor_bench
	bash bench/wavevalue/run.sh $(BUILD)/bin/qor
	bash bench/wavevalue/rms.sh $(BUILD)/bin/qor
	bash bench/formants/tracks.sh $(BUILD)/bin/qor
	bash bench/ipc/run.sh $(BUILD)/bin/qor $(BUILD)/bin/qor_bench
	bash bench/viewers/run.sh $(BUILD)/bin
	bash bench/demo/run.sh $(BUILD)/bin/qor

# Compiles the benchmarks (and the program they time) in a build folder of their own, without
# running them: CI checks that they still build.
bench-build: deps
	cmake -S . -B $(BENCH_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target qor_bench qor

# The fuzz targets (fuzz/) with clang and libFuzzer in a build folder of their own, each run
# for FUZZ_SECONDS (FUZZ_TARGETS: only these, by name); fails on a finding.
$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQOR_FUZZ=ON

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The threaded parts' tests under ThreadSanitizer (TSAN_TESTS: a ctest pattern), in a build
# folder of their own; a reported race fails the run. The tests of the parts that run on many
# threads: the platform's threads, events, queues, GUI dispatcher and hand-overs through Qt's
# queue, the shells and their environment, ports, SPU units and SPU run control, and the driver
# host with its JACK process callback.
TSAN_TESTS ?= ^(GuiDispatcher|QueueHandOverTest|ThreadGuiDispatcher|MessageQueueTest|EventTest|TimedMutexTest|SpinLockTest|ThreadTest|Shell[A-Za-z]*Test|SignalPortsTest|SpuCommandTest|SPUnit[A-Za-z]*Test|Asio[A-Za-z]*Test|JackEngineTest|WorkerPoolTest|GraphInputQueueTest|GraphInputsTest|FunctionWorkerTest|SPCtrlTest|SPGraphTest|GraphDataWorldTest|GraphSignalTest|PointPlotWorldTest|GraphValueFeedWorldTest|SpectrogramWorldTest|SpectrogramLegendTest|WaterfallWorldTest|DisplayOutputTest|DisplayScriptTest|Debugger[A-Za-z]*WorldTest)\.
# The program (for the script tests) and the test programs that hold TSAN_TESTS: what the
# threaded stages build, and nothing else.
THREADED_TEST_TARGETS = qor platform_tests runtime_tests interp_tests zelatom_tests sound_tests zelgraph_tests
$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DQOR_TSAN=ON

# Then every script test, run by the program itself (built here with the test programs): a
# reported race fails the script.
TSAN_SCRIPTS ?= ^script/
# Left out: a runaway recursion of twenty thousand macro frames, whose shadow memory under the
# sanitizer outgrows a machine's memory (the recursion's limit is checked without it); and the
# graph keywords near the int range, whose graph of 65536 inputs outlasts the script's time
# limit under this sanitizer (it runs one thread's work; the address sanitizer stage runs it).
TSAN_SCRIPTS_SKIP ?= ^script/language/callrunaway$$|^script/display/graph-limits$$
TSAN_ENV = TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  QT_QPA_PLATFORM=offscreen

tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(THREADED_TEST_TARGETS)
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest -j $(JOBS) -R '$(TSAN_TESTS)' $(CTEST_ARGS)
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest -j $(JOBS) -R '$(TSAN_SCRIPTS)' -E '$(TSAN_SCRIPTS_SKIP)' $(CTEST_ARGS)

# Every C++ file of the tree against .clang-format.
format-check:
	@bash .ci/format-check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
