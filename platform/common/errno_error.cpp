/*
 * Maps errno values to Windows error codes in one switch, where several values may share a code
 * and whatever is not listed becomes access denied.
 */
#include "platform/common/errno_error.h"

#include <cerrno>

#include "platform/syserror.h"

namespace platform {

uint32_t WindowsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EEXIST:
      return kErrorAlreadyExists;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case ENOSPC:
#ifdef EDQUOT  // Windows' C runtime has no disk quotas
    // A used-up quota reads as a full disk, sharing the result of ENOSPC.
    case EDQUOT:
#endif
      return kErrorDiskFull;
    case EFBIG:
      return kErrorFileTooLarge;
    case EROFS:
      return kErrorWriteProtect;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case EBUSY:
    // ETXTBSY, a program file that is being executed, counts as busy too.
    case ETXTBSY:
      return kErrorBusy;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EIO:
      return kErrorIoDevice;
    case ENOEXEC:
      return kErrorBadExeFormat;
    default:  // EACCES, EPERM, EISDIR and the rest: what Windows says to them
      return kErrorAccessDenied;
  }
}

}  // namespace platform
