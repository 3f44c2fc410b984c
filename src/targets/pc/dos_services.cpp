// The program's DOS services on the simulated PC: its command line, standard
// output, files, interrupt vectors and exit, each the machine's own.
#include <cstring>

#include "machine/processor_side.h"
#include "platform/dos.h"

uint16_t argumentCount() { return pc::dos::argumentCount(); }

uint8_t argumentText(uint16_t index, char* text) {
  std::string_view argument = pc::dos::argument(index);
  size_t length = argument.size() < 255 ? argument.size() : 255;
  std::memcpy(text, argument.data(), length);
  return static_cast<uint8_t>(length);
}

uint16_t writeStandardOutput(const char* bytes, uint16_t count) {
  return pc::dos::writeStandardOutput({bytes, count});
}

uint16_t fileOpenRead(const char* name, uint8_t length, FileHandle& handle) {
  return pc::dos::openRead({name, length}, handle);
}
uint16_t fileSeek(FileHandle handle, uint32_t position) { return pc::dos::seek(handle, position); }
uint16_t fileSize(FileHandle handle, uint32_t& size) { return pc::dos::size(handle, size); }
uint16_t fileRead(FileHandle handle, uint8_t* bytes, uint16_t count) {
  return pc::dos::read(handle, bytes, count);
}
uint16_t fileClose(FileHandle handle) { return pc::dos::close(handle); }

InterruptVector getInterruptVector(uint8_t number) {
  pc::FarAddress address = pc::dos::vector(number);
  return InterruptVector{address.offset, address.segment};
}

void setInterruptVector(uint8_t number, InterruptVector vector) {
  pc::dos::setVector(number, pc::FarAddress{vector.segment, vector.offset});
}

void setInterruptVector(uint8_t number, InterruptHandler handler) {
  pc::dos::setVector(number, pc::dos::handlerAddress(handler));
}

// The host's code has no 16-bit addresses: it names the operation instead.
CodePlace failurePlace(uint32_t site, const void*) {
  return CodePlace{static_cast<uint16_t>(site >> 16), static_cast<uint16_t>(site)};
}

void exitProgram(uint8_t status) { pc::dos::exit(status); }
