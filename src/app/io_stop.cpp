// The fatal I/O stop: give the machine back, report, end with the error number.
#include "app/io_check.h"
#include "app/program_flow.h"
#include "platform/dos.h"
#include "platform/return_address.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void putHexWord(char* at, uint16_t word) {
  for (int i = 3; i >= 0; --i) {
    at[i] = kHexDigits[word & 0xF];
    word = static_cast<uint16_t>(word >> 4);
  }
}

}  // namespace

void stopOnIoError(uint16_t error, IoSite site) {
  CodePlace place = failurePlace(static_cast<uint32_t>(site), RETURN_ADDRESS());
  releaseMachineForStop();

  // "Runtime error NNN at SSSS:OOOO." and CR LF.
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  uint16_t number = error % 1000;
  report[14] = static_cast<char>('0' + number / 100);
  report[15] = static_cast<char>('0' + number / 10 % 10);
  report[16] = static_cast<char>('0' + number % 10);
  putHexWord(report + 21, place.segment);
  putHexWord(report + 26, place.offset);

  // The report is the last word: if standard output fails again there is nobody
  // left to tell, and the exit status still carries the error.
  writeStandardOutput(report, sizeof report - 1);
  exitProgram(static_cast<uint8_t>(error));
}
