/*
 * Walks a fixed list of library names and turns the first misfit into an error line and false.
 */
#include "qxsetup/productlibs.h"

#include <string_view>

#include "platform/console.h"
#include "platform/library.h"

namespace {

// In the order of the programs' first calls into them.
constexpr std::string_view kProductLibraries[] = {"ptlnote", "nlcat32", "mbfmt1", "rkadminapi"};

}  // namespace

bool CheckProductLibraries() {
  for (const std::string_view name : kProductLibraries) {
    const platform::library::Finding finding = platform::library::Check(name);
    if (finding.kind != platform::library::Finding::Kind::Fits) {
      platform::console::WriteError(platform::library::Explain(finding, platform::library::ProgramMachine()));
      // Later names stay unchecked, so a second misfit shows only on another call.
      return false;
    }
  }
  return true;
}
