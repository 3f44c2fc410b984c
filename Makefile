# make          builds everything into build/
# make demo     installs what is missing, builds, and shows the zoom of the sample picture
# make test     installs what is missing, builds, and runs every test, also under
#               AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer
# make bench    the benchmarks
# make web      the static site of the page into build/web/

BUILD := build
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps demo test test-plain test-asan test-tsan bench gallery format clean dos test-dos \
	web test-web measure-web

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	./scripts/install-deps.sh

demo: deps all
	./scripts/demo.sh $(BUILD)

test: deps
	$(MAKE) test-plain test-asan test-tsan test-dos test-web

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(BUILD)/asan $(CMAKE_FLAGS) -DVISTADOR_SANITIZE=address,undefined >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(BUILD)/tsan $(CMAKE_FLAGS) -DVISTADOR_SANITIZE=thread >/dev/null
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && ctest --output-on-failure -j $(JOBS) -L threads

# ---- DOS: VISTADOR.COM and its end-to-end tests in DOSBox ----
dos: deps
	$(MAKE) -f dos/build.mk OUT=$(BUILD)/dos

test-dos: dos
	cmake -S . -B $(BUILD)/dos/test $(CMAKE_FLAGS) -DVISTADOR_BENCH=OFF -DVISTADOR_DOS_TESTS=ON \
	  -DVISTADOR_COM=$(CURDIR)/$(BUILD)/dos/VISTADOR.COM >/dev/null
	cmake --build $(BUILD)/dos/test -j $(JOBS) --target vistador_dos_tests
	cd $(BUILD)/dos/test && ctest --output-on-failure -j $(JOBS) -L dos
# ---- end of DOS ----

# ---- The web page: the program in WebAssembly, tested in headless Chromium ----
web: deps all
	$(MAKE) -f web/build.mk OUT=$(BUILD)/web GENERATED=$(BUILD)/generated

test-web: web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVISTADOR_WEB_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L web

measure-web: web
	/usr/bin/python3 tools/web/measure-page.py $(BUILD)/web
# ---- end of the web page ----

gallery: deps all
	./docs/gallery/make-gallery.sh $(BUILD)

bench: deps all
	./$(BUILD)/vistador-bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
