// Standard output of the program, into memory: for the tests and the fuzz targets
// alike (no test framework here).
#pragma once

#include <string>

namespace test {

class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int descriptor() const { return descriptor_; }
  // Everything written so far.
  std::string text() const;
  // Empties it, for the next run.
  void clear();

 private:
  int descriptor_;
};

}  // namespace test
