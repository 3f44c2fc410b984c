// DOS services through interrupt 21h: standard output, read-only files, interrupt
// vectors, program exit.
//
// DOS reports a failure with the carry flag set and its error number in AX. The
// compiled code keeps display memory in FS, and DOS is not asked to keep it: every
// call saves and restores FS around the interrupt.
#include <cstdint>

#include "platform/dos.h"

namespace {

constexpr uint16_t kReadPastEnd = 100;
constexpr uint16_t kDiskWriteError = 101;
// DOS takes a path of at most 79 characters and its terminating NUL.
constexpr uint8_t kPathLimit = 79;

struct Reply {
  uint16_t ax;
  uint16_t dx;
  bool carry;
};

// Interrupt 21h with AX, BX, CX, DX and DS:DX pointing into the program's segment.
Reply dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  bool carry = false;
  asm volatile(
      "pushw %%fs\n\t"
      "int $0x21\n\t"
      "popw %%fs"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
      :
      : "memory");
  return Reply{ax, dx, carry};
}

uint16_t offsetOf(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint16_t errorOf(const Reply& reply) { return reply.carry ? reply.ax : 0; }

// Function 42h: moves the position of `handle` by `distance` from `origin` (0 the
// start, 1 the position, 2 the end) and gives the new position.
uint16_t movePosition(FileHandle handle, uint8_t origin, uint32_t distance, uint32_t& position) {
  Reply reply = dos(static_cast<uint16_t>(0x4200 | origin), handle,
                    static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance));
  if (reply.carry) return reply.ax;
  position = static_cast<uint32_t>(reply.dx) << 16 | reply.ax;
  return 0;
}

}  // namespace

uint16_t writeStandardOutput(const char* bytes, uint16_t count) {
  Reply reply = dos(0x4000, 1, count, offsetOf(bytes));
  if (reply.carry) return reply.ax;
  return reply.ax < count ? kDiskWriteError : 0;
}

uint16_t fileOpenRead(const char* name, uint8_t length, FileHandle& handle) {
  char path[kPathLimit + 1];
  if (length > kPathLimit) length = kPathLimit;
  for (uint8_t i = 0; i < length; ++i) path[i] = name[i];
  path[length] = '\0';
  Reply reply = dos(0x3D00, 0, 0, offsetOf(path));
  if (reply.carry) return reply.ax;
  handle = reply.ax;
  return 0;
}

uint16_t fileSeek(FileHandle handle, uint32_t position) {
  uint32_t reached = 0;
  return movePosition(handle, 0, position, reached);
}

uint16_t fileSize(FileHandle handle, uint32_t& size) {
  uint32_t position = 0, end = 0;
  uint16_t error = movePosition(handle, 1, 0, position);
  if (error == 0) error = movePosition(handle, 2, 0, end);
  if (error == 0) error = movePosition(handle, 0, position, position);
  if (error == 0) size = end;
  return error;
}

uint16_t fileRead(FileHandle handle, uint8_t* bytes, uint16_t count) {
  Reply reply = dos(0x3F00, handle, count, offsetOf(bytes));
  if (reply.carry) return reply.ax;
  return reply.ax < count ? kReadPastEnd : 0;
}

uint16_t fileClose(FileHandle handle) { return errorOf(dos(0x3E00, handle, 0, 0)); }

InterruptVector getInterruptVector(uint8_t number) {
  uint16_t offset = 0, segment = 0, ax = static_cast<uint16_t>(0x3500 | number);
  // Function 35h answers in ES:BX; the compiled code needs ES back as it was.
  asm volatile(
      "pushw %%es\n\t"
      "pushw %%fs\n\t"
      "int $0x21\n\t"
      "popw %%fs\n\t"
      "movw %%es, %%dx\n\t"
      "popw %%es"
      : "=b"(offset), "=d"(segment), "+a"(ax)
      :
      : "memory", "cc");
  return InterruptVector{offset, segment};
}

void setInterruptVector(uint8_t number, InterruptVector vector) {
  // Function 25h takes the handler in DS:DX; nothing is read from memory meanwhile.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%fs\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%fs\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)), "c"(vector.segment), "d"(vector.offset)
      : "memory", "cc");
}

void exitProgram(uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}

CodePlace failurePlace(uint32_t, const void* returnAddress) {
  uint16_t segment = 0;
  asm("movw %%cs, %0" : "=r"(segment));
  return CodePlace{segment, offsetOf(returnAddress)};
}
