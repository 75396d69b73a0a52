#include "qxsetup/error.h"

#include "messages/format.h"
#include "platform/syserror.h"

void PrintSystemError(const char* label, unsigned long code) {
  // A text with an insert names the failed call there.
  PrintSystemError(label, code, label);
}

void PrintSystemError(const char* label, unsigned long code, const char* insert) {
  const char* name = label != nullptr ? label : "";
  const auto text = platform::SystemErrorText(static_cast<uint32_t>(code), insert != nullptr ? insert : "");
  if (!text) return;
  qx::PrintOutput(" %s()....\n", name);
  qx::PrintError("  %s\n", text->c_str());
}
