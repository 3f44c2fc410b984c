// RETURN_ADDRESS(): the code address just after the call to the function it is
// written in, for failurePlace. WebAssembly's code has no addresses a program can
// read, so there it is null and the target names the operation instead.
#pragma once

#if defined(__wasm__)
#define RETURN_ADDRESS() nullptr
#else
#define RETURN_ADDRESS() __builtin_return_address(0)
#endif
