#include "qxsetup/error.h"

#include <cstdio>

#include "platform/syserror.h"

void PrintSystemError(const char* label, unsigned long code) {
  const auto text = platform::SystemErrorText(static_cast<uint32_t>(code));
  if (!text) return;
  std::fprintf(stdout, " %s()....\n", label != nullptr ? label : "");
  std::fflush(stdout);
  std::fprintf(stderr, "  %s\n", text->c_str());
  std::fflush(stderr);
}
