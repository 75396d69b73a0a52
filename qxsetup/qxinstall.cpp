#include "qxsetup/qxinstall.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/env.h"
#include "platform/files.h"
#include "product/mbfmt1/mbfmt1.h"
#include "qxsetup/error.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"

namespace {

using platform::registry::View;

constexpr const char* kConfiguredValue = "Configured";

}  // namespace

View FindProductView() { return platform::registry::ViewHolding(qx::kRuntimeKey); }

int SetConfiguredState(const char* text, View registryView) {
  return SetRegistryStringA(qx::kServerKey, kConfiguredValue, text, registryView);
}

int RecordConfiguredState(const char* text, View registryView) {
  const uint32_t error = platform::registry::WriteString(qx::kServerKey, kConfiguredValue, text, registryView);
  if (error == 0) return 1;
  const std::string reason = SystemErrorReason(error, qx::kServerKey);
  display_message(qx::Format(qx::CatalogText(MSG_STATE_NOT_RECORDED), text, reason.c_str()).c_str());
  return 0;
}

int GetConfiguredState(const char* keyPath, View registryView) {
  const qx::unique_text state(GetRegistryStringA(keyPath, kConfiguredValue, registryView));
  if (!state) return 0;
  if (mbfmt_cmp_yes(state.get()) == 0) return 1;
  if (std::strcmp(state.get(), "No") == 0) return 0;
  if (std::strcmp(state.get(), "Working") == 0) return 2;
  return 0;
}

int IsVerboseMode(void) {
  const std::optional<std::string> temp = platform::env::Get("TEMP");
  if (!temp) return 0;
  // Only an existing regular file of this account or the system counts, and
  // it is never read: TEMP is often open to everyone, another account's
  // marker would stop an unattended run at a box, and opening a FIFO planted
  // there would block.
  return platform::files::IsTrustedRegularFile(qx::Format("%s\\qx_verbose", temp->c_str())) ? 1 : 0;
}
