// The Windows system texts of the codes the emulation produces, as the
// system gives them in English (line end included).
#include "platform/syserror.h"

#include <cerrno>
#include <map>

#include "platform/common/errno_error.h"
#include "platform/native/syserror_native.h"

namespace platform {

// Looks the code up in a fixed table and copies out its text. The texts are handed over as stored:
// the line end stays on, and the %1 of kErrorBadExeFormat is not replaced by a program name.
std::optional<std::string> SystemErrorText(uint32_t code) {
  // Built once, on the first call, and only read afterwards, so concurrent callers need no lock.
  // The map holds pointers to string literals, which live as long as the program. A code listed
  // twice would keep its first text, since a map built from a list ignores later entries with an
  // equal key.
  static const std::map<uint32_t, const char*> kTexts = {
      {kErrorSuccess, "The operation completed successfully.\r\n"},
      {kErrorFileNotFound, "The system cannot find the file specified.\r\n"},
      {kErrorPathNotFound, "The system cannot find the path specified.\r\n"},
      {kErrorAccessDenied, "Access is denied.\r\n"},
      {kErrorTooManyOpenFiles, "The system cannot open the file.\r\n"},
      {kErrorInvalidHandle, "The handle is invalid.\r\n"},
      {kErrorNotEnoughMemory, "Not enough memory resources are available to process this command.\r\n"},
      {kErrorWriteProtect, "The media is write protected.\r\n"},
      {kErrorInvalidParameter, "The parameter is incorrect.\r\n"},
      {kErrorDiskFull, "There is not enough space on the disk.\r\n"},
      {kErrorDirNotEmpty, "The directory is not empty.\r\n"},
      {kErrorBusy, "The requested resource is in use.\r\n"},
      {kErrorBadExeFormat, "%1 is not a valid Win32 application.\r\n"},
      {kErrorFilenameExcedRange, "The filename or extension is too long.\r\n"},
      {kErrorFileTooLarge, "The file size exceeds the limit allowed and cannot be saved.\r\n"},
      {kErrorAlreadyExists, "Cannot create a file when that file already exists.\r\n"},
      {kErrorMoreData, "More data is available.\r\n"},
      {kErrorNoMoreItems, "No more data is available.\r\n"},
      {kErrorBadDb, "The configuration registry database is corrupt.\r\n"},
      {kErrorIoDevice, "The request could not be performed because of an I/O device error.\r\n"},
      {kErrorServiceRequestTimeout,
       "The service did not respond to the start or control request in a timely fashion.\r\n"},
      {kErrorServiceAlreadyRunning, "An instance of the service is already running.\r\n"},
      {kErrorServiceDisabled,
       "The service cannot be started, either because it is disabled or because it has no enabled devices "
       "associated with it.\r\n"},
      {kErrorServiceDoesNotExist, "The specified service does not exist as an installed service.\r\n"},
      {kErrorServiceCannotAcceptCtrl, "The service cannot accept control messages at this time.\r\n"},
      {kErrorServiceNotActive, "The service has not been started.\r\n"},
      {kErrorServiceMarkedForDelete, "The specified service has been marked for deletion.\r\n"},
      {kErrorServiceExists, "The specified service already exists.\r\n"},
  };
  const auto found = kTexts.find(code);
  // A code outside the table gives an empty optional rather than a made-up text, so the caller can
  // tell an unknown code from a known one.
  if (found == kTexts.end()) return std::nullopt;
  return std::string(found->second);
}

// Translates whatever errno holds at this moment. Call it straight after the failing system call:
// another library call in between, even one that succeeds, may overwrite errno and so change the
// reported error.
uint32_t detail::LastSystemError() { return WindowsErrorFromErrno(errno); }

}  // namespace platform
