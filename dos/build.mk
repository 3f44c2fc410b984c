# VISTADOR.COM: the program's own sources and the DOS target (src/targets/dos), compiled for
# 16-bit real mode on a 386, linked into a flat .COM at offset 100h.
#
#   make -f dos/build.mk [OUT=build/dos]      (from the top of the repository)

OUT ?= build/dos
CXX_DOS ?= clang++
LD_DOS ?= ld.lld

CORE := $(wildcard src/app/*.cpp src/assets/*.cpp src/display/*.cpp src/keyboard/*.cpp)
PLATFORM := $(wildcard src/targets/dos/*.cpp)
ASSEMBLY := dos/start.S $(wildcard src/targets/dos/*.S)

TARGET_FLAGS := --target=i386-unknown-none-elf -m16 -march=i386
CXXFLAGS_DOS := $(TARGET_FLAGS) -std=c++20 -Os -ffreestanding -fno-exceptions -fno-rtti \
  -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables -mno-sse -mno-mmx -mno-80387 \
  -fno-stack-protector -ffunction-sections -fdata-sections \
  -Wall -Wextra -Wpedantic -Wshadow -Werror \
  -nostdinc++ -Isrc -Isrc/targets/dos -isystem src/targets/dos/include -MMD -MP

OBJECTS := $(patsubst %,$(OUT)/obj/%.o,$(CORE) $(PLATFORM) $(ASSEMBLY))

$(OUT)/VISTADOR.COM: $(OUT)/vistador.elf
	$(LD_DOS) -T dos/com.ld --gc-sections --oformat=binary -o $@ $(OBJECTS)
	@echo "$@: $$(stat -c %s $@) bytes"

# The same link as an ELF file with symbols, for a look at the code (llvm-objdump).
$(OUT)/vistador.elf: $(OBJECTS) dos/com.ld
	$(LD_DOS) -T dos/com.ld --gc-sections -Map=$(OUT)/vistador.map -o $@ $(OBJECTS)

$(OUT)/obj/%.cpp.o: %.cpp dos/build.mk
	@mkdir -p $(dir $@)
	$(CXX_DOS) $(CXXFLAGS_DOS) -c $< -o $@

$(OUT)/obj/%.S.o: %.S dos/build.mk
	@mkdir -p $(dir $@)
	$(CXX_DOS) $(TARGET_FLAGS) -c $< -o $@

-include $(OBJECTS:.o=.d)
