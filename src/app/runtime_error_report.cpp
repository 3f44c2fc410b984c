/*
 * Copies a fixed template and overwrites its digits in place: offsets 14 to 16 take the error, 21
 * and 26 start the two hex words. The report gets no closing NUL.
 */
#include "app/runtime_error_report.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kTemplate[] = "Runtime error 000 at 0000:0000.\r\n";
static_assert(sizeof kTemplate - 1 == kRuntimeErrorReportLength);

// Fills from the right, lowest digit first: 0x1A2B puts B in at[3] and 1 in at[0].
void putHexWord(char* at, uint16_t word) {
  for (int i = 3; i >= 0; --i) {
    at[i] = kHexDigits[word & 0xF];
    word = static_cast<uint16_t>(word >> 4);
  }
}

}  // namespace

void formatRuntimeErrorReport(char* report, uint16_t error, CodePlace place) {
  for (uint16_t i = 0; i < kRuntimeErrorReportLength; ++i) report[i] = kTemplate[i];
  uint16_t number = error % 1000;
  report[14] = static_cast<char>('0' + number / 100);
  report[15] = static_cast<char>('0' + number / 10 % 10);
  report[16] = static_cast<char>('0' + number % 10);
  putHexWord(report + 21, place.segment);
  putHexWord(report + 26, place.offset);
}
