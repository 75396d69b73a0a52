// Stand-in for the product's message initialisation library.
#include "product/ptlnote/ptlnote.h"

#include <optional>
#include <string>

#include "platform/catalog.h"
#include "platform/env.h"
#include "platform/files.h"

namespace {

// Catalogs are installed beside the programs: nls/<locale>/, then
// nls/<language>/, and the English catalog for every other locale.
std::string InstalledCatalogPath() {
  const std::string nls = platform::files::SelfDirectory() + "/nls/";
  const std::string separator(1, platform::catalog::MessagePathSeparator());
  return nls + "%L/%N" + separator + nls + "%l/%N" + separator + nls + "en/%N";
}

}  // namespace

extern "C" {

int init_nlspath(void) {
  // A message path the user set keeps its precedence; the installed
  // catalogs come after it.
  const std::optional<std::string> current = platform::env::Get("NLSPATH");
  const std::string installed = InstalledCatalogPath();
  if (current && current->find(installed) != std::string::npos) return 0;
  platform::env::Set("NLSPATH", current ? *current + platform::catalog::MessagePathSeparator() + installed : installed);
  return platform::env::Get("NLSPATH") ? 0 : 1;
}

int ptlnote_init(const char* /*program_name*/) { return 0; }

const char* qx_i18n_msg(unsigned long /*id*/, const char* default_text) { return default_text; }

}  // extern "C"
