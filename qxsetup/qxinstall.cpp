#include "qxsetup/qxinstall.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "messages/format.h"
#include "platform/env.h"
#include "platform/files.h"
#include "product/mbfmt1/mbfmt1.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"

namespace {

using platform::registry::View;

constexpr const char* kConfiguredValue = "Configured";

View productView = View::Native;

}  // namespace

View SelectProductView() {
  productView = View::Native;
  if (!platform::registry::KeyExists(qx::kRuntimeKey, View::Native) &&
      platform::registry::KeyExists(qx::kRuntimeKey, View::Other)) {
    productView = View::Other;
  }
  return productView;
}

View ProductView() { return productView; }

int SetConfiguredState(const char* text) {
  return SetRegistryStringA(qx::kServerKey, kConfiguredValue, text, productView);
}

int GetConfiguredState(const char* keyPath) {
  const qx::HeapText state(GetRegistryStringA(keyPath, kConfiguredValue, productView));
  if (!state) return 0;
  if (mbfmt_cmp_yes(state.get()) == 0) return 1;
  if (std::strcmp(state.get(), "No") == 0) return 0;
  if (std::strcmp(state.get(), "Working") == 0) return 2;
  return 0;
}

int IsVerboseMode(void) {
  const std::optional<std::string> temp = platform::env::Get("TEMP");
  if (!temp) return 0;
  // Only an existing regular file counts, and it is never opened: TEMP is
  // often open to everyone, and opening a FIFO planted there would block.
  return platform::files::IsRegularFile(qx::Format("%s\\qx_verbose", temp->c_str())) ? 1 : 0;
}
