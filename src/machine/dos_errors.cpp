#include "machine/dos_errors.h"

#include <cerrno>

namespace pc {

uint16_t dosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case EIO:
      return kReadFault;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EPIPE:
      return kBrokenPipe;
    default:  // EACCES, EPERM, EISDIR, EROFS and whatever else refuses the file
      return kAccessDenied;
  }
}

}  // namespace pc
