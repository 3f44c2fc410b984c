// DOS services the program uses: command line, standard output, read-only files,
// interrupt vectors and program exit.
//
// Every call that can fail returns 0 on success or an error number: DOS's own
// number where DOS refuses (2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 6 invalid handle), 100 for a read that found fewer bytes
// than asked (a read past the end of the file) and 101 for a write that put out
// fewer bytes than asked (a full disk).
#pragma once

#include <cstdint>

// Command line: the arguments after the program's name.
uint16_t argumentCount();
// Copies argument `index` (0 = the first) into `text`, cut to 255 bytes; returns its length.
uint8_t argumentText(uint16_t index, char* text);

// Standard output, handle 1.
uint16_t writeStandardOutput(const char* bytes, uint16_t count);

using FileHandle = uint16_t;

// Opens a file for reading only. The name need not end in a NUL; the target applies
// its own limit on the length of a path.
uint16_t fileOpenRead(const char* name, uint8_t length, FileHandle& handle);
uint16_t fileSeek(FileHandle handle, uint32_t position);
// The file's size in bytes; the read position stays where it was.
uint16_t fileSize(FileHandle handle, uint32_t& size);
uint16_t fileRead(FileHandle handle, uint8_t* bytes, uint16_t count);
uint16_t fileClose(FileHandle handle);

// An interrupt vector as the vector table holds it: a far address.
struct InterruptVector {
  uint16_t offset;
  uint16_t segment;
};

using InterruptHandler = void (*)();

// Interrupt 21h functions 35h and 25h.
InterruptVector getInterruptVector(uint8_t number);
void setInterruptVector(uint8_t number, InterruptVector vector);
// Installs one of the program's own handlers; the target provides the entry that
// saves the interrupted state around the call.
void setInterruptVector(uint8_t number, InterruptHandler handler);

// Where the run-time error report says a failed I/O call was. `site` is the
// program's own code for the operation (module << 16 | operation) and
// `returnAddress` the code address just after the call that failed; a target
// reports whichever of the two tells a maintainer more.
struct CodePlace {
  uint16_t segment;
  uint16_t offset;
};
CodePlace failurePlace(uint32_t site, const void* returnAddress);

// Interrupt 21h function 4Ch.
[[noreturn]] void exitProgram(uint8_t status);
