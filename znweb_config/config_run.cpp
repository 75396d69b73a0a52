#include "znweb_config/config_run.h"

RunOutcome StopRun(int exitStatus, qx::CatalogAtStop catalog) {
  qx::EndCatalog(catalog);
  return {false, exitStatus};
}
