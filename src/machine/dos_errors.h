// DOS error numbers for what the host file system reports.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kWriteFault = 29;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kBrokenPipe = 109;
// The run-time library's own: a read past the end, a write that did not fit.
inline constexpr uint16_t kReadPastEnd = 100;
inline constexpr uint16_t kDiskWriteError = 101;

// The DOS error for an errno of open, read, seek or close.
uint16_t dosErrorFromErrno(int error);

}  // namespace pc
