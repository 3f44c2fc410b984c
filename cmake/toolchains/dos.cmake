# VISTADOR.COM: clang for 16-bit real mode on a 386 (no floating point, no vector
# registers, no unwinding tables), linked by ld.lld into a flat .COM at offset 100h
# (dos/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VISTADOR_TARGET_PLATFORM dos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none-elf)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none-elf)
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -Os -fno-pic -fno-asynchronous-unwind-tables \
-fno-unwind-tables -mno-sse -mno-mmx -mno-80387 -fno-stack-protector -ffunction-sections \
-fdata-sections")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")

# Nothing links without the linker script: the compiler checks build libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(CMAKE_LINKER ld.lld REQUIRED)
