// The fatal I/O stop: give the machine back, report, end with the error number.
#include "app/io_check.h"
#include "app/program_flow.h"
#include "app/runtime_error_report.h"
#include "platform/dos.h"
#include "platform/return_address.h"

void stopOnIoError(uint16_t error, IoSite site) {
  CodePlace place = failurePlace(static_cast<uint32_t>(site), RETURN_ADDRESS());
  releaseMachineForStop();

  char report[kRuntimeErrorReportLength];
  formatRuntimeErrorReport(report, error, place);
  // The report is the last word: if standard output fails again there is nobody
  // left to tell, and the exit status still carries the error.
  writeStandardOutput(report, kRuntimeErrorReportLength);
  exitProgram(static_cast<uint8_t>(error));
}
