#include "qxsetup/error.h"

#include "messages/format.h"
#include "platform/syserror.h"

void PrintSystemError(const char* label, unsigned long code) {
  const char* name = label != nullptr ? label : "";
  // A text with an insert names the failed call there.
  const auto text = platform::SystemErrorText(static_cast<uint32_t>(code), name);
  if (!text) return;
  qx::PrintOutput(" %s()....\n", name);
  qx::PrintError("  %s\n", text->c_str());
}
