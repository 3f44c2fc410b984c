// The run-time error report's form: three decimal digits, then the place in
// upper-case hex, whatever digits the place has.
#include "app/runtime_error_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RuntimeErrorReport, ErrorInDecimalPlaceInUpperCaseHex) {
  struct Case {
    uint16_t error;
    CodePlace place;
    const char* report;
  };
  const Case cases[] = {
      {2, {0x0002, 0x0020}, "Runtime error 002 at 0002:0020.\r\n"},
      {100, {0x1A2B, 0xC3D4}, "Runtime error 100 at 1A2B:C3D4.\r\n"},
      {5, {0xABCD, 0xEF00}, "Runtime error 005 at ABCD:EF00.\r\n"},
      {109, {0xFFFF, 0x0F0A}, "Runtime error 109 at FFFF:0F0A.\r\n"},
      {39, {0x0000, 0x0000}, "Runtime error 039 at 0000:0000.\r\n"},
  };
  for (const Case& c : cases) {
    char report[kRuntimeErrorReportLength];
    formatRuntimeErrorReport(report, c.error, c.place);
    EXPECT_EQ(std::string(report, sizeof report), c.report);
  }
}

}  // namespace
