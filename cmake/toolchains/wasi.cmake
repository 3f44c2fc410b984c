# The page's modules: clang for wasm32-wasi with Debian's wasi-libc and libc++
# (sysroot /usr), linked by wasm-ld as reactors; binaryen's wasm-opt finishes them
# (web/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(VISTADOR_TARGET_PLATFORM web)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_CXX_FLAGS_INIT "-O2 -fno-exceptions -fno-rtti")
set(CMAKE_EXECUTABLE_SUFFIX .wasm)

set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(VISTADOR_WASM_OPT wasm-opt REQUIRED)
