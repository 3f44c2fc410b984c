// The run-time error report: "Runtime error NNN at SSSS:OOOO." and CR LF, the
// error as three decimal digits, the place as two words of upper-case hex.
#pragma once

#include <cstdint>

#include "platform/dos.h"

inline constexpr uint16_t kRuntimeErrorReportLength = 33;

// Writes the report's kRuntimeErrorReportLength bytes to `report`.
void formatRuntimeErrorReport(char* report, uint16_t error, CodePlace place);
