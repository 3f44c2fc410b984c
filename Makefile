# make          builds everything into build/
# make demo     installs what is missing, builds the two programs it runs, and shows the
#               zoom of the sample picture
# make install  installs the programs, their man pages, the sample picture and the desktop
#               entry under PREFIX (default /usr/local), within DESTDIR when given;
#               make install-strip the same with the programs stripped; make uninstall
#               removes what the last install put in place (docs/install.md)
# make run-dos  VISTADOR.COM on the sample picture (or BASE=...) in DOSBox, which closes
#               when the program ends
# make test     installs what is missing, builds, and runs every suite of tests (plainly,
#               under AddressSanitizer + UndefinedBehaviorSanitizer, under ThreadSanitizer,
#               VISTADOR.COM in DOSBox, each fuzz target for a few seconds, the web page
#               in headless Chromium and Firefox ESR), each to its end, then one summary line
# make bench    the benchmarks
# make web      the static site of the page into build/web/
#
# NO_INSTALL=1 skips installing packages (scripts/install-deps.sh says which are needed).
# make fuzz     the libFuzzer targets, each FUZZ_SECONDS (default 60) on all cores
# make bench-dos  the DOS build's frames a second in DOSBox, and instructions a sample

BUILD := build
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The builds that test: the tests (and the benchmarks) asked for.
TEST_FLAGS := $(CMAKE_FLAGS) -DVISTADOR_TESTS=ON

.PHONY: all deps deps-build deps-demo deps-test demo test test-plain test-asan test-tsan bench gallery format clean dos test-dos
.PHONY: install install-strip deps-install uninstall run-dos
.PHONY: fuzz fuzz-build test-fuzz
.PHONY: bench-dos
.PHONY: web test-web measure-web

all:
	cmake -S . -B $(BUILD) $(TEST_FLAGS) -DVISTADOR_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# What each command needs installed: the demo the programs' build (core and tools)
# and the window; the whole build its tests and the man pages too; the tests
# everything.
deps-demo:
	./scripts/install-deps.sh core tools window

deps-build:
	./scripts/install-deps.sh core tools window test install

deps-test deps:
	./scripts/install-deps.sh

# Only what the demo runs, without the tests and benchmarks.
demo: deps-demo
	@echo "Building vistador and vistador-record: the first time about 13 s on 4 cores, 6 s on 15."
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVISTADOR_TESTS=OFF -DVISTADOR_BENCH=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target vistador vistador-record
	./scripts/demo.sh $(BUILD)

# The build keeps the tests it has; only what is installed is made for it.
# PREFIX and DESTDIR come from the command line or the environment, as given
# (install/install.sh: PREFIX defaults to /usr/local).
install install-strip: deps-install
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target vistador_install_files
	./install/install.sh $@ $(BUILD)

deps-install:
	./scripts/install-deps.sh core tools window install

uninstall:
	./install/install.sh uninstall $(BUILD)

SUITES := plain asan tsan dos fuzz web

test: deps-test
	BUILD=$(BUILD) ./scripts/run-suites.sh $(SUITES)

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE web

test-asan:
	cmake -S . -B $(BUILD)/asan $(TEST_FLAGS) -DVISTADOR_SANITIZE=address,undefined >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(BUILD)/tsan $(TEST_FLAGS) -DVISTADOR_SANITIZE=thread >/dev/null
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && ctest --output-on-failure -j $(JOBS) -L threads

# ---- DOS: VISTADOR.COM and its end-to-end tests in DOSBox ----
dos:
	./scripts/install-deps.sh core dos
	$(MAKE) -f dos/build.mk OUT=$(BUILD)/dos

DOS_TEST_CONFIGURE := cmake -S . -B $(BUILD)/dos/test $(TEST_FLAGS) -DVISTADOR_BENCH=ON \
  -DVISTADOR_DOS_TESTS=ON -DVISTADOR_COM=$(CURDIR)/$(BUILD)/dos/VISTADOR.COM >/dev/null

test-dos: dos
	$(DOS_TEST_CONFIGURE)
	cmake --build $(BUILD)/dos/test -j $(JOBS) --target vistador_dos_tests
	cd $(BUILD)/dos/test && ctest --output-on-failure -j $(JOBS) -L dos

bench-dos: dos
	$(DOS_TEST_CONFIGURE)
	cmake --build $(BUILD)/dos/test -j $(JOBS) --target vistador-dos-bench
	./$(BUILD)/dos/test/vistador-dos-bench

# From a scratch folder that goes when DOSBox closes, at the end of the program.
run-dos: dos
	./scripts/run-dos.sh $(BUILD)/dos/VISTADOR.COM $(BASE)
# ---- end of DOS ----

# ---- Fuzzing: the libFuzzer targets of tests/fuzz in a clang build of their own ----
FUZZ_BUILD := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)
# The compiler does not count the ignorelist among an object's inputs: its hash in
# the flags makes a changed list rebuild every object, as a changed flag does.
IGNORELIST := $(CURDIR)/tests/fuzz/coverage_ignorelist.txt
IGNORELIST_HASH = $(shell sha1sum $(IGNORELIST) | cut -c1-12)
FUZZ_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTADOR_TESTS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVISTADOR_FUZZ=ON -DVISTADOR_BENCH=OFF \
  -DVISTADOR_SANITIZE=fuzzer-no-link,address,undefined \
  "-DCMAKE_CXX_FLAGS=-fsanitize-coverage-ignorelist=$(IGNORELIST) -DVISTADOR_IGNORELIST=$(IGNORELIST_HASH)"

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) $(FUZZ_FLAGS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target vistador_fuzz_targets

# Each target in turn on FUZZ_JOBS processes, each to its end even when one before
# it failed; its corpus grows in $(FUZZ_BUILD)/runs.
fuzz: deps-test fuzz-build
	status=0; while read -r program corpus; do \
	  tests/fuzz/run-fuzz.sh $$program tests/fuzz/corpus/$$corpus $(FUZZ_BUILD)/runs/$$corpus \
	    $(FUZZ_SECONDS) $(FUZZ_JOBS) || status=1; \
	done < $(FUZZ_BUILD)/fuzz-targets.txt; exit $$status

# The smoke run of make test: every seed, then a few seconds of each target.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz
# ---- end of fuzzing ----


# ---- The web page: the program in WebAssembly, tested in headless Chromium and Firefox ----
web: deps-build all
	./scripts/install-deps.sh web
	$(MAKE) -f web/build.mk OUT=$(BUILD)/web GENERATED=$(BUILD)/generated

test-web: web
	cmake -S . -B $(BUILD) $(TEST_FLAGS) -DVISTADOR_BENCH=ON -DVISTADOR_WEB_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L web

measure-web: web
	./scripts/install-deps.sh measure/web
	/usr/bin/python3 tools/web/measure-page.py $(BUILD)/web
# ---- end of the web page ----

gallery: deps-build all
	./docs/gallery/make-gallery.sh $(BUILD)

bench: deps-build all
	./$(BUILD)/vistador-bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
