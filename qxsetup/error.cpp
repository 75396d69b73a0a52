#include "qxsetup/error.h"

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/syserror.h"

void PrintSystemError(const char* label, unsigned long code) {
  // A text with an insert names the failed call there.
  PrintSystemError(label, code, label);
}

void PrintSystemError(const char* label, unsigned long code, const char* insert) {
  // A null pointer must not reach %s or the text lookup.
  const char* name = label != nullptr ? label : "";
  const auto text = platform::SystemErrorText(static_cast<uint32_t>(code), insert != nullptr ? insert : "");
  // Checked before either print, so a code without text leaves no lone label on standard output.
  if (!text) return;
  qx::PrintOutput(" %s()....\n", name);
  qx::PrintError("  %s\n", text->c_str());
}

std::string SystemErrorReason(unsigned long code, const std::string& insert) {
  const std::optional<std::string> line = platform::SystemErrorLine(static_cast<uint32_t>(code), insert);
  return line ? *line : qx::Format(qx::CatalogText(MSG_SYSTEM_ERROR_CODE), code);
}
