# The page: the program's core, the simulated PC and the page's shell compiled to
# WebAssembly (clang for wasm32-wasi with Debian's wasi-libc and libc++), its stack
# made suspendable by binaryen's asyncify, and the static site around it.
#
#   make -f web/build.mk [OUT=build/web] [GENERATED=build/generated]
#   (from the top of the repository; GENERATED holds the text font that the host
#   build makes from the console font). OUT gets the site and nothing else; the
#   objects and the module before wasm-opt go to WORK.

OUT ?= build/web
WORK ?= $(OUT)-work
GENERATED ?= build/generated
CXX_WEB ?= clang++
WASM_OPT ?= wasm-opt

CORE := $(wildcard src/app/*.cpp src/assets/*.cpp src/display/*.cpp src/keyboard/*.cpp)
MACHINE := $(filter-out src/machine/probes.cpp,$(wildcard src/machine/*.cpp)) \
  $(wildcard src/targets/pc/*.cpp src/watcher/*.cpp) \
  src/shells/devices/keyboard_keys.cpp src/shells/devices/monitor_picture.cpp \
  src/shells/devices/screen_tracker.cpp
SHELL_SOURCES := $(wildcard src/shells/page/*.cpp)

TARGET_FLAGS := --target=wasm32-wasi --sysroot=/usr
COMMON_FLAGS := $(TARGET_FLAGS) -std=c++20 -O2 -fno-exceptions -fno-rtti \
  -Wall -Wextra -Wpedantic -Wshadow -Werror -MMD -MP
# The core as on every target: freestanding; its target headers are the simulated PC's.
CORE_FLAGS := $(COMMON_FLAGS) -ffreestanding -Isrc -Isrc/targets/pc
# shell_lock.h is the page's; text_font.h comes from the host build.
MACHINE_FLAGS := $(COMMON_FLAGS) -Isrc -Isrc/targets/pc -Isrc/shells/page -I$(GENERATED)

# The converter's work after decoding, the same library as vistador-convert's.
CONVERTER := $(wildcard tools/convert/pipeline/*.cpp)
CONVERTER_FLAGS := $(COMMON_FLAGS) -ffp-contract=off -I. -Isrc
CONVERTER_OBJECTS := $(patsubst %,$(WORK)/obj/%.o,$(CONVERTER))

CORE_OBJECTS := $(patsubst %,$(WORK)/obj/%.o,$(CORE))
OTHER_OBJECTS := $(patsubst %,$(WORK)/obj/%.o,$(MACHINE) $(SHELL_SOURCES))

# The imports that go back to the browser and come back: asyncify saves and
# restores the stack across them.
ASYNC_IMPORTS := page.pause,page.halt,page.freeze

# The page's own files, as they are; sw.js is made from web/sw.js with the list
# of the site's files and a hash of them all, which names its cache.
PAGE_FILES := index.html vistador.css manifest.webmanifest icon.svg \
  $(notdir $(filter-out web/sw.js,$(wildcard web/*.js)))
CACHED := $(PAGE_FILES) vistador.wasm vistador-convert.wasm jupiter.vga jupiter.pal
SITE := $(addprefix $(OUT)/,$(PAGE_FILES)) $(OUT)/jupiter.vga $(OUT)/jupiter.pal

all: $(OUT)/sw.js

$(OUT)/sw.js: web/sw.js $(addprefix $(OUT)/,$(CACHED)) web/build.mk
	hash=$$(cd $(OUT) && cat $(CACHED) | sha256sum | cut -c1-16) && \
	files=$$(printf "'%s', " $(CACHED) | sed 's/, $$//') && \
	sed -e "s/@SITE_HASH@/$$hash/" -e "s/@SITE_FILES@/$$files/" web/sw.js > $@.part && mv $@.part $@

$(OUT)/vistador.wasm: $(WORK)/vistador-linked.wasm
	@mkdir -p $(dir $@)
	$(WASM_OPT) -O2 --asyncify --pass-arg=asyncify-imports@$(ASYNC_IMPORTS) --strip-debug --strip-producers \
	  $< -o $@
	@echo "$@: $$(stat -c %s $@) bytes"

$(WORK)/vistador-linked.wasm: $(CORE_OBJECTS) $(OTHER_OBJECTS)
	$(CXX_WEB) $(TARGET_FLAGS) -mexec-model=reactor -Wl,--gc-sections -Wl,-z,stack-size=262144 \
	  -o $@ $^


$(OUT)/vistador-convert.wasm: $(CONVERTER_OBJECTS)
	@mkdir -p $(dir $@)
	$(CXX_WEB) $(TARGET_FLAGS) -mexec-model=reactor -Wl,--gc-sections \
	  -Wl,--export=vistador_convert_pixels -Wl,--export=malloc -Wl,--export=free \
	  -o $(WORK)/vistador-convert-linked.wasm $^
	$(WASM_OPT) -O2 --strip-debug --strip-producers $(WORK)/vistador-convert-linked.wasm -o $@
	@echo "$@: $$(stat -c %s $@) bytes"

flags_for = $(if $(filter src/app/% src/assets/% src/display/% src/keyboard/%,$(1)),$(CORE_FLAGS),$\
  $(if $(filter tools/convert/%,$(1)),$(CONVERTER_FLAGS),$(MACHINE_FLAGS)))

$(WORK)/obj/%.cpp.o: %.cpp web/build.mk
	@mkdir -p $(dir $@)
	$(CXX_WEB) $(call flags_for,$<) -c $< -o $@

$(WORK)/obj/src/shells/devices/monitor_picture.cpp.o: $(GENERATED)/text_font.h

$(OUT)/%: web/%
	@mkdir -p $(dir $@)
	cp $< $@

$(OUT)/jupiter.%: assets/jupiter.%
	@mkdir -p $(dir $@)
	cp $< $@

.PHONY: all
-include $(CORE_OBJECTS:.o=.d) $(OTHER_OBJECTS:.o=.d) $(CONVERTER_OBJECTS:.o=.d)
