// Windows error codes and their system texts. The Linux emulation produces
// the same codes and carries the same texts for each code it produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorTooManyOpenFiles = 4,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorWriteProtect = 19,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorBadExeFormat = 193,
  kErrorFilenameExcedRange = 206,
  kErrorFileTooLarge = 223,
  kErrorAlreadyExists = 183,
  kErrorMoreData = 234,
  kErrorNoMoreItems = 259,
  kErrorBadDb = 1009,  // the emulated hive cannot be parsed
  kErrorIoDevice = 1117,
  kErrorServiceRequestTimeout = 1053,
  kErrorServiceAlreadyRunning = 1056,
  kErrorServiceDisabled = 1058,
  kErrorServiceDoesNotExist = 1060,
  kErrorServiceCannotAcceptCtrl = 1061,
  kErrorServiceNotActive = 1062,
  kErrorServiceMarkedForDelete = 1072,
  kErrorServiceExists = 1073,
};

// The system's message text for the code in the user's default language
// (FormatMessage, trailing line end included as Windows gives it), or an
// empty optional when the system has none.
std::optional<std::string> SystemErrorText(uint32_t code);

// The same text with its inserts filled, for a reader: "%1" by `insert` (the
// program or object the failed call was about), any other numbered insert
// by nothing, so that no "%1" is ever shown.
std::optional<std::string> SystemErrorText(uint32_t code, std::string_view insert);

// That text as one line inside a report of ours: without the line end and
// blanks the system puts after it.
std::optional<std::string> SystemErrorLine(uint32_t code, std::string_view insert);

// Fills the numbered inserts ("%1", "%2!s!", ...) of a system text as above;
// "%%" stays as it is.
std::string FillSystemInserts(std::string_view text, std::string_view insert);

}  // namespace platform
