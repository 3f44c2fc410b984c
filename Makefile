# make          builds the programs, their man pages and icon into build/
# make dev      builds everything, with the tests and benchmarks, into build/dev/
# make demo     installs what is missing, builds the two programs it runs into build/,
#               and shows the zoom of the sample picture
# make install  installs the programs, their man pages, the sample picture and the desktop
#               entry under PREFIX (default /usr/local), within DESTDIR when given;
#               make install-strip the same with the programs stripped; make uninstall
#               removes what the last install put in place (docs/install.md)
# make run-dos  VISTADOR.COM on the sample picture (or BASE=...) in DOSBox, which stays on
#               the program's closing line until a key
# make test     installs what is missing, builds, and runs every suite of tests (plainly,
#               under AddressSanitizer + UndefinedBehaviorSanitizer, under ThreadSanitizer,
#               VISTADOR.COM in DOSBox, each fuzz target for a few seconds, the web page
#               in headless Chromium and Firefox ESR), each to its end, then one summary line
# make bench    the benchmarks
# make web      the static site of the page into build/web/
# make fuzz     the libFuzzer targets, each FUZZ_SECONDS (default 60) on all cores
# make bench-dos  the DOS build's frames a second in DOSBox, and instructions a sample
#
# Each build is a preset of CMakePresets.json with a folder of its own under build/
# (release: build/ itself); a goal configures its preset and builds what it needs,
# so no goal changes another's build. NO_INSTALL=1 skips installing packages
# (scripts/install-deps.sh says which are needed).

JOBS ?= $(shell nproc)
# The preset's build, quietly configured first (a no-op when nothing changed).
configure = cmake --preset $(1) >/dev/null
build = cmake --build --preset $(1) -j $(JOBS)

.PHONY: all dev deps deps-build deps-demo deps-test demo test test-plain test-asan test-tsan bench gallery format clean dos test-dos
.PHONY: install install-strip deps-install uninstall run-dos
.PHONY: fuzz fuzz-build test-fuzz
.PHONY: bench-dos
.PHONY: web test-web measure-web

all: deps-install
	$(call configure,release) && $(call build,release)

dev: deps-build
	$(call configure,dev) && $(call build,dev)

# What each command needs installed: the demo the programs' build (core and tools)
# and the window; the whole build its tests and the man pages too; the tests
# everything.
deps-demo:
	./scripts/install-deps.sh core tools window font

deps-build:
	./scripts/install-deps.sh core tools window font test install

deps-test deps:
	./scripts/install-deps.sh

# Only what the demo runs, without the tests and benchmarks.
demo: deps-demo
	@echo "Building vistador and vistador-record: the first time about 13 s on 4 cores, 6 s on 15."
	$(call configure,release) && $(call build,release) --target vistador vistador-record
	./scripts/demo.sh build build/demo

# Only what is installed is made for it. PREFIX and DESTDIR come from the command
# line or the environment, as given (install/install.sh: PREFIX defaults to
# /usr/local).
install install-strip: deps-install
	$(call configure,release) && $(call build,release) --target vistador_install_files
	./install/install.sh $@ build

deps-install:
	./scripts/install-deps.sh core tools window font install

uninstall:
	./install/install.sh uninstall build

SUITES := plain asan tsan dos fuzz web

test: deps-test
	./scripts/run-suites.sh $(SUITES)

test-plain: dev
	ctest --preset dev -j $(JOBS)

test-asan:
	$(call configure,asan) && $(call build,asan) && ctest --preset asan -j $(JOBS)

test-tsan:
	$(call configure,tsan) && $(call build,tsan) && ctest --preset tsan -j $(JOBS)

# ---- DOS: VISTADOR.COM and its end-to-end tests in DOSBox ----
dos:
	./scripts/install-deps.sh core dos
	$(call configure,dos) && $(call build,dos)

test-dos: dos
	$(call configure,dos-tests) && $(call build,dos-tests) && ctest --preset dos-tests -j $(JOBS)

bench-dos: dos
	$(call configure,dos-tests) && $(call build,dos-tests) --target vistador-dos-bench
	./build/dos-tests/vistador-dos-bench

# From a scratch folder that goes when DOSBox closes, at a key after the program's end.
run-dos: dos
	./scripts/run-dos.sh build/dos/VISTADOR.COM $(BASE)
# ---- end of DOS ----

# ---- Fuzzing: the libFuzzer targets of tests/fuzz in a clang build of their own ----
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)

fuzz-build:
	$(call configure,fuzz) && $(call build,fuzz)

# Each target in turn on FUZZ_JOBS processes, each to its end even when one before
# it failed; its corpus grows in build/fuzz/runs.
fuzz: deps-test fuzz-build
	status=0; while read -r program corpus; do \
	  tests/fuzz/run-fuzz.sh $$program tests/fuzz/corpus/$$corpus build/fuzz/runs/$$corpus \
	    $(FUZZ_SECONDS) $(FUZZ_JOBS) || status=1; \
	done < build/fuzz/fuzz-targets.txt; exit $$status

# The smoke run of make test: every seed, then a few seconds of each target.
test-fuzz: fuzz-build
	ctest --preset fuzz -j $(JOBS)
# ---- end of fuzzing ----

# ---- The web page: the program in WebAssembly, tested in headless Chromium and Firefox ----
web:
	./scripts/install-deps.sh core font web
	$(call configure,web) && $(call build,web)

test-web: web deps-demo
	$(call configure,web-tests) && $(call build,web-tests) && ctest --preset web-tests -j $(JOBS)

# BEFORE=DIR: another build of the site measured beside this one on a slow phone.
measure-web: web
	./scripts/install-deps.sh measure/web
	/usr/bin/python3 bench/measure-page.py build/web $(BEFORE)
# ---- end of the web page ----

gallery: dev
	./docs/gallery/make-gallery.sh build/dev

bench: dev
	./build/dev/vistador-bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
