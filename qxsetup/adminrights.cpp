#include "qxsetup/adminrights.h"

#include <utility>

#include "messages/display.h"
#include "platform/rights.h"

namespace {

constexpr const char* kServerKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";

AdministratorRights AskTheSystem() {
  return {platform::rights::CanWriteKey(kServerKey), platform::rights::CanManageServices()};
}

AdministratorRightsQuery& Query() {
  static AdministratorRightsQuery query = AskTheSystem;
  return query;
}

}  // namespace

std::string MissingRightsText(const AdministratorRights& rights) {
  if (rights.writeServerKey && rights.manageServices) return std::string();
  std::string text = "Administrator rights are required. This process may not:";
  if (!rights.writeServerKey) text += std::string("\n- write the registry key HKEY_LOCAL_MACHINE\\") + kServerKey;
  if (!rights.manageServices) text += "\n- create and delete Windows services";
  return text + "\nRun the program as an administrator. Nothing was changed.";
}

int CheckAdministratorRights() {
  const std::string missing = MissingRightsText(Query()());
  if (missing.empty()) return 1;
  display_message(missing.c_str());
  return 0;
}

void SetAdministratorRightsQuery(AdministratorRightsQuery query) {
  Query() = query ? std::move(query) : AdministratorRightsQuery(AskTheSystem);
}
